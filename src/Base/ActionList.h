#pragma once
// An action list wired by a scene builder: any number of named targets, run in order.
#include <functional>
#include <string>
#include <vector>

class ActionList {
 public:
  void Add(std::string description, std::function<void()> action) {
    actions_.push_back({std::move(description), std::move(action)});
  }
  void Add(std::function<void()> action) { Add("action", std::move(action)); }
  void Invoke() const {
    auto copy = actions_;  // a target may rewire the list
    for (auto& a : copy)
      if (a.action) a.action();
  }
  bool Empty() const { return actions_.empty(); }
  std::size_t Count() const { return actions_.size(); }
  void Clear() { actions_.clear(); }
  // The list's text description for logs: its targets' names, comma-separated.
  std::string ToString() const {
    std::string out;
    for (auto& a : actions_) {
      if (!out.empty()) out += ", ";
      out += a.description;
    }
    return out;
  }

 private:
  struct Entry {
    std::string description;
    std::function<void()> action;
  };
  std::vector<Entry> actions_;
};
