#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

#include "game/foundation/LocalFileRepository.h"

namespace vexilora {

// Load and save of the records that models keep under one key as compact JSON
// in field order. A record type E provides
//   nlohmann::ordered_json ToJson() const;      // every field, in order
//   void FromJson(const nlohmann::json& json);  // present keys only
// FromJson leaves absent keys at their fresh values, ignores unknown keys and
// throws nlohmann::json::exception on a value of the wrong kind.
class RecordStore {
 public:
  // The record stored under `key`: fresh when the value is empty; when the
  // text is not a readable record, the file is moved aside as
  // "<key>.txt.damaged" (kept for inspection), the event is logged and a fresh
  // record is returned.
  template <typename E>
  static E Load(const LocalFileRepository& repository, const std::string& key) {
    E entity;
    const std::string text = repository.LoadData(key);
    if (text.empty()) return entity;
    try {
      const auto json = nlohmann::json::parse(text);
      if (!json.is_object()) throw std::invalid_argument("not an object");
      entity.FromJson(json);
      return entity;
    } catch (const std::exception& e) {
      MoveAside(key, e.what());
      return E{};
    }
  }

  template <typename E>
  static void Save(const LocalFileRepository& repository, const std::string& key,
                   const E& entity) {
    repository.SaveData(key, Dump(entity.ToJson()));
  }

  // Compact JSON, UTF-8 as it stands; invalid UTF-8 is replaced rather than
  // failing the save.
  static std::string Dump(const nlohmann::ordered_json& json);

  // Reads `name` into `field` when the key is present.
  template <typename T>
  static void Read(const nlohmann::json& json, const char* name, T& field) {
    const auto it = json.find(name);
    if (it != json.end()) it->get_to(field);
  }

  // Moves a damaged value aside; returns the path it now has ("" on failure).
  static std::string MoveAside(const std::string& key, const std::string& reason);
};

}  // namespace vexilora
