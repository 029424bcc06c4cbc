// The dialog layer in one include: application, windows, dialogs, controls, GDI, threads.
#pragma once

#include "framework/afx_types.h"
#include "framework/controls.h"
#include "framework/cstring.h"
#include "framework/dialog.h"
#include "framework/gdi.h"
#include "framework/message_map.h"
#include "framework/win_app.h"
#include "framework/win_thread.h"
#include "framework/wnd.h"
