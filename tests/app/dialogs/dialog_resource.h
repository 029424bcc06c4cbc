// Reads a dialog template resource, plain or extended, into plain values, so that tests can
// compare what the resource compiler built with what the dialogs must hold.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct DialogResourceItem {
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  int id = 0;
  std::string className;  // predefined classes by name: "Button", "Static", ...
  std::string text;       // a resource ordinal reads as "#<n>"
};

struct DialogResource {
  bool extended = false;
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string caption;
  int pointSize = 0;
  std::string typeface;
  std::vector<DialogResourceItem> items;
};

// Reads template `id` from the resources of this program; false when it is missing or damaged.
bool LoadDialogResource(int id, DialogResource* out);
