#pragma once
// A multicast callback: listeners are called in subscription order. Subscribing or removing
// while the event is being raised never disturbs the walk in progress (the raise walks a copy).
#include <functional>
#include <memory>
#include <utility>
#include <vector>

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = int;

  Token Add(Handler handler) {
    Token token = nextToken_++;
    auto next = std::make_shared<List>(*list_);
    next->push_back({token, std::move(handler)});
    list_ = std::move(next);
    return token;
  }

  void Remove(Token token) {
    auto next = std::make_shared<List>();
    for (auto& entry : *list_)
      if (entry.first != token) next->push_back(entry);
    list_ = std::move(next);
  }

  void Clear() { list_ = std::make_shared<List>(); }
  bool Empty() const { return list_->empty(); }
  std::size_t Count() const { return list_->size(); }

  void Invoke(Args... args) const {
    std::shared_ptr<const List> snapshot = list_;
    for (auto& entry : *snapshot)
      if (entry.second) entry.second(args...);
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  using List = std::vector<std::pair<Token, Handler>>;
  std::shared_ptr<const List> list_ = std::make_shared<List>();
  Token nextToken_ = 1;
};
