// SPDX-License-Identifier: MIT
#pragma once

#include "server/ServerError.h"

namespace tileback::server {

// A database that failed: it cannot be opened, or a statement failed. A
// request that meets one is answered 503 and nothing half-done is kept.
class StoreError : public ServerError {
public:
    using ServerError::ServerError;
};

} // namespace tileback::server
