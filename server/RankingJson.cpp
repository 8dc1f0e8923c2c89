// SPDX-License-Identifier: MIT
#include "server/RankingJson.h"

#include "protocol/Fields.h"

namespace tileback::server {

namespace {

// `{"KEY":` or `,"KEY":`, made once from the agreed keys.
std::string Opening(char before, const char* key) {
    // Starting from a std::string makes each + join text rather than add character codes. Keys are
    // not escaped, so they must be plain names.
    return std::string(1, before) + '"' + key + "\":";
}

} // namespace

void RankingJson::AppendString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : text) {
        // Where char is signed, the bytes of non-ASCII UTF-8 are negative and would pass the test
        // for control characters. As unsigned they are 0x80 or more and are copied unchanged.
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (b < 0x20) {
            out += "\\u00";
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0f]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

std::string RankingJson::Round(std::string_view roundId, std::uint64_t seed) {
    using Keys = protocol::RoundKeys;
    std::string out = Opening('{', Keys::kRoundId);
    AppendString(out, roundId);
    out += Opening(',', Keys::kSeed);
    // Sent as a string because a JSON reader that keeps numbers as doubles would lose digits of a
    // seed above 2^53.
    AppendString(out, std::to_string(seed));
    out.push_back('}');
    return out;
}

std::string RankingJson::RoundRecord(std::string_view id, std::string_view chainAndN,
                                     std::string_view record) {
    using Keys = protocol::RoundRecordKeys;
    std::string out = Opening('{', Keys::kId);
    AppendString(out, id);
    out += Opening(',', Keys::kChainN);
    AppendString(out, chainAndN);
    out += Opening(',', Keys::kRecord);
    // The record goes in as one escaped string, so quotes or braces inside it cannot break the
    // surrounding object.
    AppendString(out, record);
    out.push_back('}');
    return out;
}

std::string RankingJson::CheckRecord(bool isNewRecord, bool verified) {
    static const std::string opening = Opening('{', protocol::CheckRecordKeys::kIsNewRecord);
    // The verified key is written only when it is true. Otherwise the object closes right after
    // is_new_record, so a reader must take a missing key as false.
    static const std::string replayed =
        Opening(',', protocol::CheckRecordKeys::kVerified) + "true}";
    return opening + (isNewRecord ? "true" : "false") + (verified ? replayed : "}");
}

std::string RankingJson::PlayerInfo(const PlayerRecord& player) {
    using Keys = protocol::PlayerInfoKeys;
    // Built on the first call and only read afterwards, so threads can share these pieces without
    // a lock.
    static const std::string name = Opening('{', Keys::kName);
    static const std::string id = Opening(',', Keys::kId);
    std::string out = name;
    AppendString(out, player.name);
    out += id;
    AppendString(out, player.id);
    out.push_back('}');
    return out;
}

std::string RankingJson::Ranking(const std::vector<RankingRow>& rows) {
    using Keys = protocol::RecordKeys;
    static const std::string id = Opening('{', Keys::kId);
    static const std::string name = Opening(',', Keys::kName);
    static const std::string chainN = Opening(',', Keys::kChainN);
    static const std::string score = Opening(',', Keys::kScore);
    // Begins with the quote that closes the score's value, and substr(1) drops the comma that
    // Opening added, giving ","verified": as one piece.
    static const std::string verified = std::string("\",") + Opening(',', Keys::kVerified).substr(1);
    std::string out = "[";
    // A rough size per row plus the two brackets, to avoid repeated growth. Longer rows still fit,
    // since the string grows as needed.
    out.reserve(rows.size() * 112 + 2);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RankingRow& row = rows[i];
        // The comma goes before every row but the first, so no rows give [] and the last row has
        // no trailing comma.
        if (i > 0) {
            out.push_back(',');
        }
        out += id;
        AppendString(out, row.id);
        out += name;
        AppendString(out, row.name);
        out += chainN;
        AppendString(out, row.chainAndN);
        out += score;
        // Digits and a minus sign need no escaping, so the score skips AppendString. Only its
        // opening quote is added here.
        out.push_back('"');
        out += std::to_string(row.score);
        out += verified;
        out += row.verified ? "true}" : "false}";
    }
    out.push_back(']');
    return out;
}

} // namespace tileback::server
