// Optional libraries opened when a feature first needs them, so that a run that never plays a sound,
// reads a picture, draws a text or downloads anything never pays for loading them and their own
// dependencies at start-up.
#pragma once

#include <bit>
#include <optional>
#include <string>

namespace platform {

/// An open shared library. It stays loaded for the rest of the process: the libraries loaded this way
/// keep threads and atexit handlers of their own, which unloading would leave pointing nowhere.
class SharedLibrary {
public:
    /// Opens `soname`, searched as the dynamic loader searches. None, with the loader's reason in
    /// `error`, when it is not installed or cannot be loaded.
    static std::optional<SharedLibrary> Open(const char* soname, std::string& error);

    /// The address of `name`, or null when the library has no such symbol.
    void* Symbol(const char* name) const;

    /// Points `function` at the library's `name`; a name not found is added to Missing().
    template <class F>
    void Bind(F*& function, const char* name) {
        function = std::bit_cast<F*>(Symbol(name));
        if (!function) m_missing += (m_missing.empty() ? "" : ", ") + std::string(name);
    }
    /// The names Bind did not find, comma-separated; empty when it found them all.
    const std::string& Missing() const { return m_missing; }

private:
    explicit SharedLibrary(void* handle) : m_handle(handle) {}
    void* m_handle;
    std::string m_missing;
};

/// A table of a library's functions, one member per function named as the library names it, declared
/// by a list macro: `#define MY_FUNCTIONS(X) X(Mix_OpenAudio) X(Mix_CloseAudio)`, then in the struct
/// `MY_FUNCTIONS(ARDO_LIBRARY_FUNCTION)` and `ARDO_LIBRARY_TABLE(MY_FUNCTIONS)`.
#define ARDO_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;
#define ARDO_LIBRARY_VISIT(name) visit(name, #name);
#define ARDO_LIBRARY_TABLE(list) \
    template <class Visit>       \
    void EachFunction(Visit&& visit) { list(ARDO_LIBRARY_VISIT) }

/// Every function of `Table` from `soname`. None, with `error` naming the library and why (not
/// installed, or an older version without some of the functions), when any is missing.
template <class Table>
std::optional<Table> LoadLibraryTable(const char* soname, std::string& error) {
    std::optional<SharedLibrary> library = SharedLibrary::Open(soname, error);
    if (!library) return std::nullopt;
    Table table;
    table.EachFunction([&](auto& function, const char* name) { library->Bind(function, name); });
    if (!library->Missing().empty()) {
        error = std::string(soname) + " lacks " + library->Missing() + " (an older version?)";
        return std::nullopt;
    }
    return table;
}

/// `Table` loaded from `soname` at the first call and kept for the process; every later call gives the
/// same table, or the same reason for having none. Safe to call from any thread.
template <class Table>
class LazyLibrary {
public:
    explicit LazyLibrary(const char* soname) : m_table(LoadLibraryTable<Table>(soname, m_error)) {}
    const Table* Get(std::string& error) const {
        if (!m_table) error = m_error;
        return m_table ? &*m_table : nullptr;
    }

private:
    std::string m_error;  // before m_table: the load fills it in
    std::optional<Table> m_table;
};

}  // namespace platform
