// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/Fields.h"
#include "records/JsonModel.h"

#include <tuple>

namespace tileback {

// One public field of a record and its JSON key.
template <class Record, class Value> struct JsonField {
    const char* key;
    Value Record::*member;
};

template <class Record, class Value>
constexpr JsonField<Record, Value> Field(const char* key, Value Record::*member) {
    return {key, member};
}

// The fields of a record in declaration order, which is the order of their
// keys in JSON text: a specialisation holds `static constexpr auto fields`, a
// tuple of JsonField. JsonWriter and JsonReader turn any record that has one
// into JSON and back.
template <class Record> struct JsonFields;

template <class T>
concept JsonRecord = requires {
    JsonFields<T>::fields;
};

template <> struct JsonFields<JsonModel::PlayerInfo> {
    static constexpr auto fields =
        std::tuple{Field(protocol::PlayerInfoKeys::kName, &JsonModel::PlayerInfo::name),
                   Field(protocol::PlayerInfoKeys::kId, &JsonModel::PlayerInfo::id)};
};

template <> struct JsonFields<JsonModel::LocalData> {
    static constexpr auto fields =
        std::tuple{Field("bestScore", &JsonModel::LocalData::bestScore),
                   Field("playerInfo", &JsonModel::LocalData::playerInfo)};
};

template <> struct JsonFields<JsonModel::SettingsFile> {
    static constexpr auto fields =
        std::tuple{Field("volume", &JsonModel::SettingsFile::volume),
                   Field("mute", &JsonModel::SettingsFile::mute),
                   Field("language", &JsonModel::SettingsFile::language),
                   Field("reducedMotion", &JsonModel::SettingsFile::reducedMotion),
                   Field("colourCues", &JsonModel::SettingsFile::colourCues),
                   Field("lastChain", &JsonModel::SettingsFile::lastChain),
                   Field("lastBackNum", &JsonModel::SettingsFile::lastBackNum)};
};

} // namespace tileback
