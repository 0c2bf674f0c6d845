// This process's own standard input and output as plain blocking streams, for the modes that
// serve one peer over them (the script host, the tool relay). They have neither deadlines nor
// closing: a read waits until bytes or the end come. Writing to a closed pipe fails with an error;
// it does not end the process.
#pragma once

#include <memory>

#include "platform/net/stream.h"

namespace tarvik::os {

std::unique_ptr<net::Stream> StandardInput();
std::unique_ptr<net::Stream> StandardOutput();

}  // namespace tarvik::os
