/*
 * Builds the server's JSON answers by appending to a string. Text from records goes through
 * AppendString, the one place that escapes; keys and punctuation are literals.
 */
#include "server/RankingJson.h"

namespace tileback::server {

// Bytes from 0x80 up are copied as they are, so the output is valid UTF-8 only if `text` is.
void RankingJson::AppendString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : text) {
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

std::string RankingJson::CheckRecord(bool isNewRecord) {
    return isNewRecord ? R"({"is_new_record":true})" : R"({"is_new_record":false})";
}

std::string RankingJson::PlayerInfo(const PlayerRecord& player) {
    std::string out = R"({"name":)";
    AppendString(out, player.name);
    out += R"(,"id":)";
    AppendString(out, player.id);
    out.push_back('}');
    return out;
}

std::string RankingJson::Ranking(const std::vector<RankingRow>& rows) {
    std::string out = "[";
    // The 96 bytes per row are only an estimate; longer rows make the string grow. No rows give
    // "[]".
    out.reserve(rows.size() * 96 + 2);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RankingRow& row = rows[i];
        if (i > 0) {
            out.push_back(',');
        }
        out += R"({"id":)";
        AppendString(out, row.id);
        out += R"(,"name":)";
        AppendString(out, row.name);
        out += R"(,"chain_n":)";
        AppendString(out, row.chainAndN);
        out += R"(,"score":")";
        out += std::to_string(row.score);
        out += R"("})";
    }
    out.push_back(']');
    return out;
}

} // namespace tileback::server
