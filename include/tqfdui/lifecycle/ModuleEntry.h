// The host's entry point of the library and the registration of its service.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <tqfdui/lifecycle/TqFdUiExport.h>

// The service that the library registers with the host.
inline constexpr const wchar_t* kTqFieldUiService = L"TorqFieldUi";

// The host's messages: 1 initialises (hands the application handle to the
// dynamic linker, registers the application as aware of several documents and
// registers "TorqFieldUi" when missing), 2 removes the service. Every other
// message is ignored. Always returns 0.
TQFD_C_API int tqrxEntryPoint(int message, void* appHandle);
// Registers the service when it is missing; returns 1.
TQFD_API int InitTqrx();
// Removes the service when it is registered; returns 1.
TQFD_API int UnloadTqrx();
