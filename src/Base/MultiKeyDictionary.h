/*
 * Stores values in a map of maps, both levels sorted by key. The lookups use find and leave the
 * data unchanged, while Add and operator[] create the inner map for a new first key.
 */
#pragma once
// A dictionary under two keys. Reading with the first key alone makes its inner dictionary
// when there is none yet.
#include <map>

template <typename K1, typename K2, typename V>
class MultiKeyDictionary {
 public:
  std::map<K2, V>& operator[](const K1& k1) { return data_[k1]; }
  bool ContainsKey(const K1& k1) const { return data_.count(k1) > 0; }
  bool ContainsKey(const K1& k1, const K2& k2) const {
    auto it = data_.find(k1);
    return it != data_.end() && it->second.count(k2) > 0;
  }
  // `out` is written only on a hit; on a miss it keeps its old value.
  bool TryGetValue(const K1& k1, const K2& k2, V& out) const {
    auto it = data_.find(k1);
    if (it == data_.end()) return false;
    auto inner = it->second.find(k2);
    if (inner == it->second.end()) return false;
    out = inner->second;
    return true;
  }
  // A value already stored under the same pair is overwritten.
  void Add(const K1& k1, const K2& k2, V value) { data_[k1][k2] = std::move(value); }
  // Only the inner entry goes. An emptied inner map stays, so its first key is still found and
  // counted.
  bool Remove(const K1& k1, const K2& k2) {
    auto it = data_.find(k1);
    return it != data_.end() && it->second.erase(k2) > 0;
  }
  void Clear() { data_.clear(); }
  // Counts first keys, not values: entries (1, 1) and (1, 2) give 1.
  std::size_t Count() const { return data_.size(); }

 private:
  std::map<K1, std::map<K2, V>> data_;
};
