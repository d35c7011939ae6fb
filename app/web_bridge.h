// What the web interface sees of the program and what it may do to it: the match state
// published once a frame, and the remote's commands carried out by the operator's own
// actions on the timer screen.
#pragma once

#include "app/scene_mgr.h"

// Reads Network.ini, starts the server and prints the audience page's address.
void StartWebInterface();
// Ends every event stream and stops the server.
void StopWebInterface();
// At the start of a frame's update: the commands that came in, carried out in order.
void ApplyWebCommands(SceneMgr& manager);
// After a frame is drawn: the state the window shows, handed over when it changed; the
// address printed again when the server has moved to another port.
void PublishWebState(const SceneMgr& manager);
