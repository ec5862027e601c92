#pragma once

#include <httplib.h>

namespace server {

// cpp-httplib's server with a connection loop of its own. The library's
// stream polls before every read and twice before every write, asks the
// kernel for both addresses on every request and sends a response's head
// and body apart; on a small request that is a dozen system calls and two
// segments where one poll, one recv and one send do. Parsing, routing and
// the responses stay the library's.
//
// A connection's stream lives as long as the connection, so bytes of a
// pipelined request read with the one before are kept; what a response
// writes is gathered and sent once the request is done, or before the
// stream waits to read (an "Expect: 100-continue" answer goes out before
// the body is awaited).
class HttpServer : public httplib::Server {
private:
    bool process_and_close_socket(socket_t sock) override;
};

} // namespace server
