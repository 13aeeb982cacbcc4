// CMyList: the program's doubly linked list of element pointers, in append
// order, in one of two modes:
//   kOwning (16): the list owns its elements. Removing a node calls the
//     release function on the element (when one is set) and then deletes
//     the element; so does emptying or destroying the list.
//   kNonOwning (17, the mode of a new list): the list never frees elements;
//     whoever appended them keeps them.
// Nodes are handed out as iterators, which stay valid until their node is
// removed (appending or removing other nodes does not move them).
//
//   CMyList<Item> list(ListMode::kOwning);
//   list.Append(std::make_unique<Item>());
//   for (Item* item : list) ...
//   list.Remove(list.Find([](const Item& i) { return i.id == 7; }));
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <new>

namespace nimbrel {

enum class ListMode : std::int32_t { kOwning = 16, kNonOwning = 17 };

template <typename T>
class CMyList {
 public:
  using Node = typename std::list<T*>::iterator;
  using ConstNode = typename std::list<T*>::const_iterator;
  using ReleaseFunction = std::function<void(T*)>;

  explicit CMyList(ListMode mode = ListMode::kNonOwning) : mode_(mode) {}
  ~CMyList() { RemoveAll(); }
  CMyList(const CMyList&) = delete;
  CMyList& operator=(const CMyList&) = delete;

  ListMode mode() const { return mode_; }
  // Changes the mode for the removals that follow (the main window switches
  // the macro and bullet lists to owning after building them).
  void SetMode(ListMode mode) { mode_ = mode; }
  // Called on an element before an owning list deletes it.
  void SetRelease(ReleaseFunction release) { release_ = std::move(release); }

  // Appends at the tail: 1, or 0 when no node could be allocated (the
  // element then stays with the caller).
  int Append(T* element) {
    try {
      nodes_.push_back(element);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    return 1;
  }
  // For an owning list: takes the element over. The element, or nullptr
  // when no node could be allocated (the element is then deleted).
  T* Append(std::unique_ptr<T> element) {
    if (!Append(element.get())) return nullptr;
    return element.release();
  }

  // Unlinks the node, releases its element in owning mode, frees the node.
  // Returns the node after it.
  Node Remove(Node node) {
    T* element = *node;
    Node next = nodes_.erase(node);
    Dispose(element);
    return next;
  }
  // Removes the node that holds element; false when none does.
  bool RemoveElement(const T* element) {
    for (Node it = nodes_.begin(); it != nodes_.end(); ++it) {
      if (*it == element) {
        Remove(it);
        return true;
      }
    }
    return false;
  }
  void RemoveAll() {
    while (!nodes_.empty()) Remove(nodes_.begin());
  }

  int Count() const { return static_cast<int>(nodes_.size()); }
  bool Empty() const { return nodes_.empty(); }
  T* Head() const { return nodes_.empty() ? nullptr : nodes_.front(); }
  T* Tail() const { return nodes_.empty() ? nullptr : nodes_.back(); }

  // The first node whose element matches, or end().
  template <typename Pred>
  Node Find(Pred pred) {
    for (Node it = nodes_.begin(); it != nodes_.end(); ++it) {
      if (pred(static_cast<const T&>(**it))) return it;
    }
    return nodes_.end();
  }
  // The position of the element from the head (0 for the head), -1 when it
  // is not in the list.
  int IndexOf(const T* element) const {
    int i = 0;
    for (const T* e : nodes_) {
      if (e == element) return i;
      ++i;
    }
    return -1;
  }

  Node begin() { return nodes_.begin(); }
  Node end() { return nodes_.end(); }
  ConstNode begin() const { return nodes_.begin(); }
  ConstNode end() const { return nodes_.end(); }

 private:
  void Dispose(T* element) {
    if (mode_ != ListMode::kOwning || element == nullptr) return;
    if (release_) release_(element);
    delete element;
  }

  ListMode mode_;
  ReleaseFunction release_;
  std::list<T*> nodes_;
};

}  // namespace nimbrel
