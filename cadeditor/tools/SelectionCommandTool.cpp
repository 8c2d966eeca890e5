#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

// A command that works on objects (copy to the clipboard, cut): the selection it starts
// with, or what the member selects for it.
class SelectionCommandTool : public InteractiveTool {
public:
    SelectionCommandTool(QString name, std::function<void(const std::vector<uint32_t>&)> work)
        : InteractiveTool(std::move(name)), m_work(std::move(work)) {}

private:
    void begin() override { askObjects(); }

    void onSelection(const std::vector<uint32_t>& ids) override {
        if (ids.empty())
            tell(QStringLiteral("선택된 객체가 없습니다"));
        else
            m_work(ids);
        done();
    }

    std::function<void(const std::vector<uint32_t>&)> m_work;
};

}  // namespace

std::unique_ptr<Tool> makeSelectionCommand(const QString& name,
                                           std::function<void(const std::vector<uint32_t>&)> work) {
    return std::make_unique<SelectionCommandTool>(name, std::move(work));
}

}  // namespace cad
