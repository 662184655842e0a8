/*
 * Builds the parameter schema for present_choices by hand with ToolParameter, because its
 * "choices" argument is an array of objects, each with its own required fields. The tool is only a
 * definition to offer the model, and execute throws unconditionally.
 */
#include "tools/PresentChoicesTool.h"

#include "protocol/ToolError.h"

namespace tavlen {
namespace {

using Schema = ToolParameter::PropertySchema;

// A string property with a description and no other constraint.
Schema text(const char* description) { return Schema("string", description); }

}  // namespace

// Each choice object must carry "id" and "label". selection_type is limited to "single" or
// "multiple". question, choices and selection_type are required at the top level.
PresentChoicesTool::PresentChoicesTool()
    : definition_{
          "present_choices",
          "ユーザーに選択肢を提示し、回答を待ちます。曖昧なリクエストの明確化や、オプション選択が必要な場合に使用してください。",
          ToolParameter{
              "object",
              ToolParameter::Properties{
                  {"question", text("ユーザーに表示する質問文")},
                  {"choices", Schema("array", "選択肢のリスト", std::nullopt,
                                     Schema("object", std::nullopt, std::nullopt, std::nullopt,
                                            Schema::Properties{{"id", text("選択肢の一意のID")},
                                                               {"label", text("表示するラベル")}},
                                            std::vector<std::string>{"id", "label"}))},
                  {"selection_type", Schema("string", "選択タイプ: single（単一選択）またはmultiple（複数選択）",
                                            std::vector<std::string>{"single", "multiple"})},
                  {"action_label", text("複数選択時の確定ボタンラベル（省略時: 決定）")},
                  {"allow_custom",
                   Schema("boolean", "「その他」オプションを表示し、ユーザーがカスタム入力できるようにする（省略時: false）")},
                  {"custom_placeholder", text("カスタム入力フィールドのプレースホルダー（省略時: その他の内容を入力...）")},
              },
              std::vector<std::string>{"question", "choices", "selection_type"}}} {}

// The arguments are not read; the throw happens for any input.
std::string PresentChoicesTool::execute(const std::string&, std::stop_token) const {
    throw ToolError::executionFailed("present_choices はReducerで処理されるため、直接実行されません。");
}

}  // namespace tavlen
