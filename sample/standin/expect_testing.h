// Reading a stand-in's replies in tests: the next message, which must be of a given kind.
#pragma once

#include <gtest/gtest.h>

#include "wire/protocol/codec.h"
#include "wire/transport/conn.h"

namespace tarvik::standin {

// The next message on the connection, which must be of kind T; an empty T otherwise.
template <protocol::MessageRecord T>
T ExpectNext(transport::Conn& conn) {
  auto message = conn.Receive();
  EXPECT_TRUE(message) << message.error().Text();
  if (!message) return T{};
  EXPECT_TRUE(message->Is<T>()) << "got " << message->Name();
  return message->Is<T>() ? *message->As<T>() : T{};
}

}  // namespace tarvik::standin
