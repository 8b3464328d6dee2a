#pragma once
// A shared library opened at its first call instead of at the program's start, so that a run
// without a radio, a station network, a voice keyer or a speaker maps none of them (hamlib
// alone kept 3.5 MB resident from the start, most of it its own relocations). The program calls
// the libraries' functions as usual: lazy_libraries.cpp defines each one, and hands the call on
// to the library's own once it is open; when it cannot be opened, the call fails the way the
// library itself reports a failure.

#include <mutex>
#include <string>

namespace logvane {

class LazyLibrary {
  public:
    // `soname` is the name the build linked against ("libhamlib.so.4").
    explicit LazyLibrary(const char* soname) : soname_(soname) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // The function `name` of the library, which is opened at the first call; nullptr when the
    // library cannot be opened or has no such function (problem() then says why).
    void* function(const char* name);
    // Opens the library; false, with problem() saying why, when it cannot be.
    bool open();
    // The name of the library and the system's reason, once open() or function() failed.
    std::string problem();

  private:
    const char* soname_;
    std::mutex mutex_;
    void* handle_ = nullptr;
    bool tried_ = false;
    std::string problem_;
};

// The libraries that are opened at their first call, in builds that have them.
LazyLibrary& hamlibLibrary();

// Why the library behind the radio, the station network or the live score cannot be loaded in
// this run ("cannot load libhamlib.so.4: ..."); empty when it can, or when the build has none
// (radioSupportBuilt() and the like say that). Each opens its library when it is first asked.
std::string radioLibraryProblem();
std::string networkLibraryProblem();
std::string scorePostLibraryProblem();

}  // namespace logvane
