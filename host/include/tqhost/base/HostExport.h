// Export macro of the stand-in host library: the library is built with hidden
// visibility, and only what carries this macro is its interface.
#pragma once

#include <tqhost/base/Cxx20.h>

#define TQHOST_API __attribute__((visibility("default")))
