// The program: the one application object. The dialog layer's entry point runs it.
#include "app/clean_app.h"

CCleanApp theApp;
