/*
 * Shuts down both directions of the socket without releasing its handle.
 */
#include <winsock2.h>

#include "web/connection_cut.h"

namespace web {

void CutConnection(MHD_socket socket) { shutdown(socket, SD_BOTH); }

}  // namespace web
