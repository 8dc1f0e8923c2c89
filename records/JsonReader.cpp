// SPDX-License-Identifier: MIT
#include "records/JsonReader.h"

namespace tileback {

// An empty path means the outermost value, which has no key to name, so the message says "the
// document".
void JsonReader::Mismatch(const std::string& path, const char* wanted, const nlohmann::json& got) {
    throw JsonReadError((path.empty() ? std::string("the document") : path) + ": expected " +
                        wanted + ", got " + got.type_name());
}

} // namespace tileback
