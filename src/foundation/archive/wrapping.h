// The name a wrapping goes by in this library's error texts, and the errors that the streaming
// reader and the one-call inflater both give, in the same words.
#pragma once

#include "foundation/archive/deflate.h"

namespace tarvik::archive {

const char* NameOf(Wrapping wrapping);

Error EndsEarly(Wrapping wrapping);
Error TooLarge(Wrapping wrapping, int64_t limit);
Error Damaged(Wrapping wrapping, const char* reason);

}  // namespace tarvik::archive
