#include "cadeditor/envelope/Report.h"

#include <tinyxml2.h>

namespace cad {

QString Report::toXml() const {
    tinyxml2::XMLPrinter printer;
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    printer.OpenElement("cadeditor");
    printer.PushAttribute("version", "2");
    printer.OpenElement("Results");
    for (const Item& item : m_items) {
        printer.OpenElement("Result");
        printer.PushAttribute("Instruction", item.instruction.toUtf8().constData());
        // The printer keeps the element's name until it closes it.
        const QByteArray element = item.element.toUtf8();
        printer.OpenElement(element.constData());
        for (const auto& [name, value] : item.attributes)
            printer.PushAttribute(name.toUtf8().constData(), value.toUtf8().constData());
        const QByteArray childElement = item.childElement.toUtf8();
        for (const auto& child : item.children) {
            printer.OpenElement(childElement.constData());
            for (const auto& [name, value] : child)
                printer.PushAttribute(name.toUtf8().constData(), value.toUtf8().constData());
            printer.CloseElement();
        }
        printer.CloseElement();
        printer.CloseElement();
    }
    printer.CloseElement();
    printer.CloseElement();
    return QString::fromUtf8(printer.CStr());
}

}  // namespace cad
