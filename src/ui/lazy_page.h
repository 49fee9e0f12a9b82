#pragma once
// A page of the window built the first time something needs it: shown from the side bar, or
// reached through the navigator (a client opened from another page). A start then builds and
// styles only the page it shows; the rest cost nothing until they are visited.
#include <functional>

class PageWidget;

template <class T>
class LazyPage {
public:
    LazyPage() = default;
    LazyPage(const LazyPage&) = delete;
    LazyPage& operator=(const LazyPage&) = delete;

    // How the page is made and put in its place; called at most once.
    void set_builder(std::function<T*()> build) { build_ = std::move(build); }

    T* get() const {
        if (!page_ && build_) page_ = build_();
        return page_;
    }
    T* operator->() const { return get(); }
    operator T*() const { return get(); }
    // The page if it exists, without building it (nullptr otherwise).
    T* if_built() const { return page_; }

private:
    std::function<T*()> build_;
    mutable T* page_ = nullptr;
};
