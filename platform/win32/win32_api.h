#pragma once

// The system headers of the Win32 backend. The contract comes first: its
// constants carry the same names as the system's macros, which would
// otherwise replace them; after this header the names are the macros, with
// the same values.

#include "platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif

#include <windows.h>
// windows.h first: the headers below rely on its types.
#include <cderr.h>
#include <commdlg.h>
#include <shellapi.h>
