// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::net {

// Named form fields in the order they are sent.
using FormFields = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes the bytes of `text` (UTF-8 as given): letters, digits and
// "-._~" stay as they are, every other byte becomes "%XX" with upper-case hex
// digits, a space included ("%20"), as libcurl's curl_easy_escape does.
std::string PercentEncode(std::string_view text);

// The application/x-www-form-urlencoded body of `fields`: each name and value
// percent-encoded, joined as name=value pairs with "&", in the given order.
std::string FormEncode(const FormFields& fields);

} // namespace platform::net
