// Ends a connection's socket from a thread other than the library's: the library then
// sees it end and closes it in its own way. One implementation per platform.
#pragma once

#include <microhttpd.h>

namespace web {

void CutConnection(MHD_socket socket);

}  // namespace web
