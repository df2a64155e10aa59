/*
 * Handles the `--new-settings` command, from its arguments to its exit status. NewSettingsCommand
 * checks the command line and passes the path to WriteNewSettings, which gets the text from
 * DefaultSettingsText and creates the file. Errors go to `err`, and the success line is written to
 * `out` only after the file has been closed without error.
 */
#include "terrain/new_settings.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "terrain/terrain_generation_settings.hpp"

namespace Tolvane::TerrainGeneration {

std::string DefaultSettingsText() {
    // Written through the class's own description, so the file always matches the class defaults.
    TerrainGenerationSettings defaults;
    platform::Fields fields(&defaults);
    defaults.Describe(fields);
    nlohmann::ordered_json doc;
    doc["type"] = "TerrainGenerationSettings";
    // Each described field carries its offset within the object, so its value is read straight
    // from `defaults`. The ordered document keeps "type" first and the fields in the order
    // Describe names them.
    for (const platform::FieldInfo& field : fields.FieldList())
        doc[field.name] = field.ops->write(reinterpret_cast<const char*>(&defaults) + field.offset);
    return doc.dump(2) + "\n";
}

int WriteNewSettings(const std::string& path, std::ostream& err) {
    const std::string text = DefaultSettingsText();
    // "x": the open fails when the file exists, so nothing is ever overwritten, even in a race.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wx"), &std::fclose);
    if (!file) {
        const int error = errno;
        if (error == EEXIST) {
            err << "ardo-run: " << path << " exists already; it was left as it is\n";
            return kNewSettingsUsage;
        }
        err << "ardo-run: " << path << " cannot be written: " << std::strerror(error) << "\n";
        return kNewSettingsCannotWrite;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // Buffered text may reach the disk only here, so a full disk can show up as a failed close.
    // release() gives up ownership first, or the unique_ptr would close the file a second time.
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed) {
        // Saved before the removal below, which may change errno.
        const int error = errno;
        std::error_code ignored;
        // The exclusive open proves that this call created the file, so removing the partial one
        // cannot lose older data.
        std::filesystem::remove(path, ignored);
        err << "ardo-run: " << path << " cannot be written: " << std::strerror(error) << "\n";
        return kNewSettingsCannotWrite;
    }
    return kNewSettingsWritten;
}

std::optional<int> NewSettingsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto at = std::find(args.begin(), args.end(), "--new-settings");
    if (at == args.end()) return std::nullopt;
    // A second argument that starts with "--" counts as an option: `--new-settings --help` ends
    // with status 64 and creates no file.
    if (args.size() != 2 || at != args.begin() || args[1].empty() || args[1].starts_with("--")) {
        err << "ardo-run: --new-settings takes one file and no other options (see ardo-run --help)\n";
        return kNewSettingsUsage;
    }
    const int status = WriteNewSettings(args[1], err);
    if (status == kNewSettingsWritten) out << "Wrote terrain settings with the default values to " << args[1] << ".\n";
    return status;
}

std::string NewSettingsHelp() {
    return "\nOther commands:\n"
           "  ardo-run --new-settings FILE\n"
           "                         write a terrain settings asset with the default values to FILE;\n"
           "                         an existing FILE is never overwritten (exit 64); 73 when FILE\n"
           "                         cannot be written\n";
}

}  // namespace Tolvane::TerrainGeneration
