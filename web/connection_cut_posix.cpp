/*
 * Shuts down both directions of the socket without releasing its descriptor.
 */
#include <sys/socket.h>

#include "web/connection_cut.h"

namespace web {

void CutConnection(MHD_socket socket) { shutdown(socket, SHUT_RDWR); }

}  // namespace web
