#pragma once

#include <QString>
#include <vector>

namespace cad {

// The XML texts the control reports through OnProcess and returns from ProcessXML:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <cadeditor version="2">
//     <Results>
//       <Result Instruction="command">
//         <Command Text="GetCommandStatus EndPoint" Result="on"/>
//       </Result>
//       <Result Instruction="OnSelectEntity"><Selection SelectedCount="3"/></Result>
//     </Results>
//   </cadeditor>
//
// Each Result names its instruction or event and holds one first child with the details.
class Report {
public:
    struct Item {
        QString instruction;  // "command", "load", "save", "signtoevent", "OnSelectEntity", ...
        QString element;      // name of the detail element: "Command", "Load", "Selection", ...
        std::vector<std::pair<QString, QString>> attributes;
        std::vector<std::vector<std::pair<QString, QString>>> children;
        QString childElement = QStringLiteral("Entity");  // the children's name
    };

    void add(Item item) { m_items.push_back(std::move(item)); }
    bool isEmpty() const { return m_items.empty(); }
    QString toXml() const;

private:
    std::vector<Item> m_items;
};

}  // namespace cad
