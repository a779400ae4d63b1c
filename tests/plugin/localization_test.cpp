// The localisation table: blocks of columns per language, English then the caller's default as the
// fallbacks, and every table fault making the whole table answer defaults.
#include "plugin_fixture.h"

#include "engine/render/sprite.h"
#include "plugin/localization_manager.h"

namespace plugintest {
namespace {

using ZorvikPlugin::Localization::CSV::LocalizationManager;

std::shared_ptr<engine::TextAsset> Table(std::string text) { return std::make_shared<engine::TextAsset>(std::move(text)); }

// Label, English, an empty cell, French and an empty cell over two kinds: English reads cells 1-2
// of each row, French cells 3-4.
const char* TWO_KINDS = "Key~English~~French~\n"
                        "2~Text~Sprite\n"
                        "hello~Hello~ZorvikPlugin/StarRated~Bonjour~\n"
                        "bye~Bye~~~ZorvikPlugin/StarHollow\n"
                        "only_en~English only~~~\n"
                        "  ~skipped~~~\n"
                        "\"quoted\"~ \"Quoted\" ~~~\n"
                        "lost~~ZorvikPlugin/NoSuchPicture~~\n"
                        "\n";

class LocalizationTest : public PluginTest {
protected:
    LocalizationTest()
    {
        engine::Resources::ClearCache();
    }
};

TEST_F(LocalizationTest, TheDeviceLanguageWinsThenEnglishThenTheDefault)
{
    struct Case {
        const char* language;
        const char* id;
        const char* text; // GetText with the default "default"
    };
    const Case cases[] = {
        {"French", "hello", "Bonjour"},
        {"french", "hello", "Bonjour"},            // header names are compared without case
        {"French", "only_en", "English only"},     // an empty French cell falls through to English
        {"French", "bye", "Bye"},
        {"English", "hello", "Hello"},
        {"German", "hello", "Hello"},              // a language the header does not name: the first block
        {"Key", "hello", "Hello"},                 // the key column's label is position 0: the first block
        {"French", "missing", "default"},
        {"English", "\"quoted\"", "Quoted"},       // the key keeps its quotes, a value loses blanks and quotes
        {"English", "quoted", "default"},
        {"English", "  ", "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.id);
        LocalizationManager table(Table(TWO_KINDS), c.language);
        ASSERT_TRUE(table.isReady);
        EXPECT_EQ(table.GetText(c.id, "default"), c.text);
    }

    LocalizationManager english(Table(TWO_KINDS), "English");
    EXPECT_EQ(english.localizationData_2, english.defLocalizationData) << "one table when the device is English";
    LocalizationManager french(Table(TWO_KINDS), "French");
    EXPECT_NE(french.localizationData_2, french.defLocalizationData);
}

TEST_F(LocalizationTest, ResourcesOfTheirKindAndDefaultsForWhatIsMissing)
{
    auto fallback = engine::Sprite::CreateRectangle({1, 1}, engine::Color::White());
    engine::LogCapture log;
    LocalizationManager french(Table(TWO_KINDS), "French");
    ASSERT_TRUE(french.isReady);
    // English's sprite under a French device (French's cell is empty), French's own when it has one.
    auto hello = french.GetSprite("hello", fallback);
    ASSERT_NE(hello, fallback);
    EXPECT_EQ(hello->path(), "ZorvikPlugin/StarRated");
    EXPECT_EQ(french.GetSprite("bye", fallback)->path(), "ZorvikPlugin/StarHollow");
    // A picture that is not there, a key without one and a text asked for as a sprite: the default.
    EXPECT_EQ(french.GetSprite("lost", fallback), fallback);
    EXPECT_TRUE(log.Contains("ZorvikPlugin/NoSuchPicture"));
    EXPECT_EQ(french.GetSprite("only_en", fallback), fallback);
    EXPECT_EQ(french.Get<std::shared_ptr<engine::Sprite>>("hello", fallback, "Text"), fallback);
    EXPECT_EQ(french.GetFont("hello", nullptr), nullptr) << "no Font kind in this table";

    // No text at all is no fault: every lookup is its default.
    LocalizationManager none(nullptr, "French");
    EXPECT_FALSE(none.isReady);
    EXPECT_EQ(none.GetText("hello", "Hi"), "Hi");
}

TEST_F(LocalizationTest, ATrailingCarriageReturnStaysInTheLastCellAndSpoilsAHeaderName)
{
    // Rows end at a line feed only: a table saved with CR LF keeps a CR in every row's last cell
    // (the kinds row here ends in an empty cell, or its last kind would be "Text\r").
    const char* crlf = "Key~English~French\r\n"
                       "1~Text~\r\n"
                       "hello\r~Hello~Bonjour\r\n";
    LocalizationManager english(Table(crlf), "English");
    ASSERT_TRUE(english.isReady);
    // The key is trimmed of white space, so "hello\r" is "hello"; English's cell is no last cell.
    EXPECT_EQ(english.GetText("hello", "default"), "Hello");

    // The header's "French\r" names no language: French reads the first block.
    LocalizationManager french(Table(crlf), "French");
    ASSERT_TRUE(french.isReady);
    EXPECT_EQ(french.GetText("hello", "default"), "Hello");

    // The last cell keeps its CR.
    LocalizationManager german(Table("Key~German~English\n1~Text\nhello~Hallo~Hello\r\n"), "English");
    ASSERT_TRUE(german.isReady);
    EXPECT_EQ(german.GetText("hello", "default"), "Hello\r");
    // And so does the kinds row's: "Text\r" is a kind of its own, and no text is found.
    LocalizationManager crKinds(Table("Key~English\r\n1~Text\r\nhello~Hello\r\n"), "English");
    ASSERT_TRUE(crKinds.isReady);
    EXPECT_EQ(crKinds.GetText("hello", "default"), "default");
    EXPECT_NE(crKinds.localizationData_2->Find("Text\r", "hello"), nullptr);
}

TEST_F(LocalizationTest, ATableFaultMakesEveryLookupItsDefault)
{
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"kinds not a number", "Key~English\nmany~Text\nhello~Hello\n"},
        {"kinds below 1", "Key~English\n0~Text\nhello~Hello\n"},
        {"kinds negative", "Key~English\n-2~Text\nhello~Hello\n"},
        {"kinds past the row", "Key~English\n3~Text~Sprite\nhello~Hello~~\n"},
        {"a kind named twice", "Key~English\n2~Text~Text\nhello~Hello~Hi\n"},
        {"a key given twice", "Key~English~French\n1~Text\nhello~Hello~Bonjour\nhello~Hi~Salut\n"},
        {"a row shorter than the block", "Key~English~French\n1~Text\nhello~Hello\n"},
        {"no kinds row", "Key~English"},
        {"empty text", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        LocalizationManager table(Table(c.text), "French");
        EXPECT_FALSE(table.isReady);
        EXPECT_EQ(table.GetText("hello", "Hi there"), "Hi there");
        EXPECT_TRUE(log.Contains("Localization: ")) << "the fault is logged";
    }
    // A key given twice under another kind's column only, or with one of the two cells empty, is fine.
    LocalizationManager fine(Table("Key~English~French\n1~Text\nhello~Hello~\nhello~~Bonjour\n"), "French");
    EXPECT_TRUE(fine.isReady);
    EXPECT_EQ(fine.GetText("hello", "Hi"), "Bonjour");
}

TEST_F(LocalizationTest, TheRootReadsItsOwnTableInTheDeviceLanguage)
{
    engine::DeviceInfo::SetLanguage("French");
    ZorvikPlugin::PluginManager* root = OpenRoot();
    ASSERT_TRUE(root->localization->isReady);
    EXPECT_EQ(root->GetText("yes", "Yes"), "Oui");
    EXPECT_EQ(root->GetText("exit_message", "Do you want to exit?"), "Veux-tu quitter le jeu ?");
    // Every key the game asks for is in the game's table, in both languages.
    for (const char* key : {"ok", "later", "enjoy", "tap_text", "feedback", "privacy_policy", "terms_of_service",
                            "read_and_agree", "confirm", "exit_message", "yes", "no", "reset_game", "delete_data",
                            "update_consent"}) {
        SCOPED_TRACE(key);
        EXPECT_NE(root->localization->localizationData_2->Find("Text", key), nullptr);
        EXPECT_NE(root->localization->defLocalizationData->Find("Text", key), nullptr);
    }
}

} // namespace
} // namespace plugintest
