// The control route of the stand-in program, so that tests in other processes (the launcher's)
// flip the same faults that in-process tests set directly:
//
//   _control/fault?path=P&kind=K[&bytes=N][&pause=MS][&status=S][&location=L][&times=T]
//       K: slow, stall, cut, endless, wrong-bytes, wrong-length, status, redirect
//   _control/clear                 drops every fault
//   _control/count?path=P          "<requests> <bytes>" delivered for P
//   _control/put?path=P            the request's body becomes the file P
#pragma once

#include "sample/artifacts/server.h"

namespace tarvik::storestandin {

// The handler for server.SetControl; the server must outlive it.
Control Controls(FileServer& server);

}  // namespace tarvik::storestandin
