// Export macros of the field support library: the library is built with hidden
// visibility, and exactly its exported interface carries TQFD_API.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#define TQFD_API __attribute__((visibility("default")))
// A function exported under its plain, undecorated name.
#define TQFD_C_API extern "C" __attribute__((visibility("default")))
// A member of an exported class that stays inside the library (a helper, or an
// override reached only through the class's virtual table).
#define TQFD_LOCAL __attribute__((visibility("hidden")))
