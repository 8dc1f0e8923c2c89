#include "records/ApiJson.h"

#include "protocol/Fields.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tileback {

namespace {

using nlohmann::json;

// Deeper than any answer: a ranking is an array of objects of strings.
constexpr int kMaxDepth = 16;

json Parse(std::string_view body) {
    const json::parser_callback_t limitDepth = [](int depth, json::parse_event_t event, json&) {
        if (depth > kMaxDepth && (event == json::parse_event_t::object_start ||
                                  event == json::parse_event_t::array_start)) {
            throw ApiJson::Error("the answer is nested too deeply");
        }
        return true;
    };
    try {
        return json::parse(body.begin(), body.end(), limitDepth);
    } catch (const json::exception&) {
        // nlohmann's message quotes the body: say only what kind of fault it is.
        throw ApiJson::Error("the answer is not JSON");
    }
}

const json& ExpectObject(const json& value, const char* what) {
    if (!value.is_object()) {
        throw ApiJson::Error(std::string("the answer is not ") + what);
    }
    return value;
}

std::optional<std::string> StringField(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        throw ApiJson::Error(std::string("\"") + key + "\" is not text");
    }
    return it->get<std::string>();
}

bool BoolField(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return false;
    }
    if (!it->is_boolean()) {
        throw ApiJson::Error(std::string("\"") + key + "\" is not true or false");
    }
    return it->get<bool>();
}

} // namespace

JsonModel::CheckRecord ApiJson::ParseCheckRecord(std::string_view body) {
    const json answer = Parse(body);
    return {BoolField(ExpectObject(answer, "an object"), protocol::CheckRecordKeys::kIsNewRecord)};
}

JsonModel::PlayerInfo ApiJson::ParsePlayerInfo(std::string_view body) {
    const json answer = Parse(body);
    const json& object = ExpectObject(answer, "an object");
    using Keys = protocol::PlayerInfoKeys;
    return {StringField(object, Keys::kName), StringField(object, Keys::kId)};
}

std::vector<JsonModel::Record> ApiJson::ParseRanking(std::string_view body) {
    const json answer = Parse(body);
    if (!answer.is_array()) {
        throw Error("the answer is not an array");
    }
    std::vector<JsonModel::Record> records;
    records.reserve(answer.size());
    for (const json& entry : answer) {
        const json& object = ExpectObject(entry, "an array of objects");
        using Keys = protocol::RecordKeys;
        records.push_back({StringField(object, Keys::kId), StringField(object, Keys::kName),
                           StringField(object, Keys::kChainN), StringField(object, Keys::kScore)});
    }
    return records;
}

} // namespace tileback
