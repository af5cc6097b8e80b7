#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/foundation/LocalFileRepository.h"

namespace vexilora {

// Load and save of the records that models keep under one key as compact JSON
// in field order. A record type E provides
//   nlohmann::ordered_json ToJson() const;      // every field, in order
//   void FromJson(const nlohmann::json& json);  // present keys only
// FromJson leaves absent keys at their fresh values, ignores unknown keys and
// throws nlohmann::json::exception on a value of the wrong kind (Read also
// throws std::out_of_range on a number its field cannot hold).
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
      LocalFileRepository::MoveAside(key, e.what());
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

  // Reads `name` into `field` when the key is present. A number the field
  // cannot hold (99999999999 for an int, 1e300, a negative count) is damage,
  // not a value to wrap or truncate: it throws std::out_of_range.
  template <typename T>
  static void Read(const nlohmann::json& json, const char* name, T& field) {
    const auto it = json.find(name);
    if (it == json.end()) return;
    if (!Fits<T>(*it)) throw std::out_of_range(std::string(name) + ": number out of range");
    it->get_to(field);
  }

 private:
  template <typename T>
  struct IsVector : std::false_type {};
  template <typename U>
  struct IsVector<std::vector<U>> : std::true_type {};

  // Whether every number in `value` can be held by a T (non-numbers are
  // left to get_to, which refuses a wrong kind).
  template <typename T>
  static bool Fits(const nlohmann::json& value) {
    if constexpr (IsVector<T>::value) {
      if (!value.is_array()) return true;
      for (const auto& item : value) {
        if (!Fits<typename T::value_type>(item)) return false;
      }
      return true;
    } else if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
      if (value.is_number_unsigned()) return FitsNumber<T>(value.get<std::uint64_t>());
      if (value.is_number_integer()) return FitsNumber<T>(value.get<std::int64_t>());
      if (value.is_number_float()) return FitsNumber<T>(value.get<double>());
      return true;
    } else {
      return true;
    }
  }

  template <typename T, typename N>
  static bool FitsNumber(N number) {
    if constexpr (std::is_integral_v<T> && std::is_integral_v<N>) {
      return std::in_range<T>(number);
    } else if constexpr (std::is_integral_v<T>) {
      // A fraction is cut off as before; the whole part must fit.
      const double bound = std::ldexp(1.0, std::numeric_limits<T>::digits);
      return std::isfinite(number) && number < bound &&
             (std::is_signed_v<T> ? number >= -bound : number > -1.0);
    } else {
      const auto value = static_cast<double>(number);
      return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<T>::max();
    }
  }

};

}  // namespace vexilora
