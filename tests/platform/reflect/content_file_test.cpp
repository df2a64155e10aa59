// References checked against an asset root: links are followed only to see where they lead.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/reflect/content_file.hpp"
#include "support/temp_dir.hpp"

namespace {
namespace fs = std::filesystem;

// Lays out an assets folder beside an outside folder, joined by three links: a folder link and a
// file link that lead out of assets, and a folder link, "same", that leads back into it.
class ContentRootTest : public ::testing::Test {
protected:
    ContentRootTest() {
        fs::create_directories(m_dir.Path() / "assets/sprites");
        fs::create_directories(m_dir.Path() / "outside");
        m_dir.Write("assets/sprites/ardo.json", "{}");
        m_dir.Write("outside/secret.json", "{}");
        fs::create_directory_symlink(m_dir.Path() / "outside", m_dir.Path() / "assets/linked");
        fs::create_symlink(m_dir.Path() / "outside/secret.json", m_dir.Path() / "assets/sprites/secret.json");
        fs::create_directory_symlink(m_dir.Path() / "assets/sprites", m_dir.Path() / "assets/same");
    }
    test::TempDir m_dir{"content-root"};
    // Declared after m_dir because members are initialised in that order and this one is built
    // from it.
    std::string m_root = m_dir / "assets";
};

TEST_F(ContentRootTest, ReferencesAreAllowedOrRefusedWhereverTheyLead) {
    struct Case {
        const char* reference;
        const char* refusal;  // null: allowed
    };
    // A missing file is allowed while its folders stay inside, but linked/missing.json is refused
    // though nothing is there: its folder already leads out.
    const Case cases[] = {
        {"sprites/ardo.json", nullptr},
        {"sprites/missing.json", nullptr},  // reading it says so; nothing there leads out
        {"missing/folder/x.json", nullptr},
        {"same/ardo.json", nullptr},  // a link that stays inside
        {"sprites/secret.json", "(through a link)"},
        {"linked/secret.json", "(through a link)"},
        {"linked/missing.json", "(through a link)"},
        {"sprites/../../outside/secret.json", "climb out"},
        {"/etc/passwd", "absolute"},
        {"", "empty"},
    };
    // One root for all, in this order and again: what it remembers must never let a refusal through.
    platform::ContentRoot root(m_root);
    // The second pass asks a root that has seen every reference before, so an answer kept from the
    // first pass is put to the test as well.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            std::string error;
            const auto path = root.Path(c.reference, error);
            if (!c.refusal) {
                ASSERT_TRUE(path) << c.reference << ": " << error;
                // The path comes back as root plus reference, with links left in place:
                // same/ardo.json stays under same and is not rewritten to sprites.
                EXPECT_EQ(*path, (fs::path(m_root) / c.reference).string());
            } else {
                EXPECT_FALSE(path) << c.reference;
                EXPECT_NE(error.find(c.refusal), std::string::npos) << c.reference << ": " << error;
            }
            // The one-off check agrees.
            std::string once;
            // Only the verdict is compared, so the two checks may word a refusal differently.
            EXPECT_EQ(platform::ContentPath(m_root, c.reference, once).has_value(), path.has_value()) << c.reference;
        }
    }
}

TEST_F(ContentRootTest, FindSaysWhatIsThereAndRemembersOnlyPlainFiles) {
    using Type = fs::file_type;
    // A pipe, so that Find must tell its kind without opening it, which would block with no
    // writer.
    ASSERT_EQ(::mkfifo((fs::path(m_root) / "sprites/pipe.json").c_str(), 0600), 0);
    struct Case {
        const char* reference;
        Type type;
    };
    // Something absent is a finding of its own and not an error. That includes
    // sprites/ardo.json/x, which asks for an entry below a plain file.
    const Case cases[] = {
        {"sprites/ardo.json", Type::regular},     {"same/ardo.json", Type::regular},
        {"sprites/missing.json", Type::not_found}, {"sprites/ardo.json/x", Type::not_found},
        {"sprites", Type::directory},              {"sprites/pipe.json", Type::fifo},
    };
    platform::ContentRoot root(m_root);
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            std::string error;
            const auto found = root.Find(c.reference, error);
            ASSERT_TRUE(found) << c.reference << ": " << error;
            EXPECT_EQ(found->type, c.type) << c.reference;
            EXPECT_EQ(found->path, (fs::path(m_root) / c.reference).string());
        }
    }
    // A file that was there is remembered; one reached through a link is looked at again.
    fs::remove(m_dir.Path() / "assets/sprites/ardo.json");
    // One deleted file now gets two answers: the direct path still says regular from memory, while
    // the path through the link notices that the file has gone.
    std::string error;
    EXPECT_EQ(root.Find("sprites/ardo.json", error)->type, Type::regular);
    EXPECT_EQ(root.Find("same/ardo.json", error)->type, Type::not_found);
}

TEST_F(ContentRootTest, ARootReachedThroughALinkHoldsItsFiles) {
    // The root itself is now a link. Where a reference leads has to be compared with where the
    // root leads, or every file in it would seem to lie outside; the link that really leaves must
    // still be refused.
    fs::create_directory_symlink(m_root, m_dir.Path() / "via");
    platform::ContentRoot root(m_dir / "via");
    std::string error;
    EXPECT_TRUE(root.Path("sprites/ardo.json", error)) << error;
    EXPECT_TRUE(root.Path("same/ardo.json", error)) << error;
    EXPECT_FALSE(root.Path("linked/secret.json", error));
}

}  // namespace
