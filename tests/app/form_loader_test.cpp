// Building a window from a form description: settings reach the controls, handlers are
// bound by name, and a description that names something unknown is refused clearly.

#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "platform/ui/application.h"
#include "platform/ui/bit_btn.h"
#include "platform/ui/form.h"

namespace {

class SmallForm : public TForm {
 public:
  // Publishes the field and the handler before LoadFromDescription, so that the names "Button" and
  // "ButtonClick" in the description can be found while it loads; a name nobody published is
  // refused, as the "Missing" case shows.
  SmallForm(TComponent* owner, const TFormDescription& description) : TForm(owner) {
    PublishField("Button", Button);
    PublishMethod("ButtonClick", &SmallForm::ButtonClick);
    LoadFromDescription(description);
  }
  // Bound by name through the description's OnClick setting; it records the sender so that a test
  // can see which component raised the click.
  void ButtonClick(TObject* Sender) { clicked_by = Sender; }

  TBitBtn* Button = nullptr;
  TObject* clicked_by = nullptr;
};

// Builds a form named "Small" with caption "small" and one TBitBtn called "Button" that carries
// the given settings.
TFormDescription WithButton(std::vector<TPropertySetting> button_settings) {
  return {"SmallForm",
          "Small",
          {{"Caption", std::string("small")}},
          {{"TBitBtn", "Button", std::move(button_settings)}}};
}

// Returns the message of the EInvalidArgument raised while building, or "" when the form builds;
// other exceptions are not caught.
std::string RefusalOf(const TFormDescription& description) {
  try {
    SmallForm form(Application, description);
  } catch (const EInvalidArgument& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(FormLoaderTest, SettingsAndHandlersReachTheNamedComponent) {
  // Each value's type must suit its property: Left takes an int, so the string "3" below is
  // refused.
  SmallForm form(Application, WithButton({{"Left", 3},
                                          {"Caption", std::string("press")},
                                          {"OnClick", THandlerName{"ButtonClick"}}}));
  ASSERT_NE(form.Button, nullptr);
  EXPECT_EQ(form.Button->Name(), "Button");
  EXPECT_EQ(form.Button->Left(), 3);
  EXPECT_EQ(form.Button->Caption(), "press");
  // The click reaches ButtonClick with the button itself as Sender.
  form.Button->Click();
  EXPECT_EQ(form.clicked_by, form.Button);
}

TEST(FormLoaderTest, UnknownNamesAndWrongValuesAreRefused) {
  struct Case {
    TFormDescription description;
    std::string refusal;
  };
  const Case cases[] = {
      {WithButton({{"Colour", 1}}), "Property Colour does not exist"},
      {WithButton({{"Left", std::string("3")}}), "Invalid property value: Left"},
      {WithButton({{"OnClick", THandlerName{"Missing"}}}), "Method Missing does not exist"},
      {{"SmallForm", "Small", {}, {{"TTrackBar", "Track", {}}}}, "Class TTrackBar not found"},
      {WithButton({{"ShortCut", std::string("Ctrl+Nonsense")}}),
       "Invalid property value: ShortCut"},
      {WithButton({{"ShortCut", std::string("Ctrl+O, Ctrl+S")}}),
       "Invalid property value: ShortCut"},
      {WithButton({{"ShortCut", std::string("")}}), "Invalid property value: ShortCut"},
      {{"SmallForm", "Small", {{"BorderStyle", std::string("bsRound")}}, {}},
       "Invalid property value: BorderStyle"},
  };
  // A description that builds without error yields "", so it fails against its expected refusal.
  for (const Case& c : cases)
    EXPECT_EQ(RefusalOf(c.description), c.refusal);
}
