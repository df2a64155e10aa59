// A link a button opens (a store page, a share page): handed to the desktop's or phone's opener.
#pragma once

#include <string>

#include "platform/core/component.hpp"

namespace Tolvane::UI {

class UILink : public platform::Component {
public:
    const std::string& Url() const { return m_Url; }
    /// A refused link or an opener that cannot start is one line in the debug log; the game goes on.
    void Open();
    void Describe(platform::Fields& fields) override;

private:
    std::string m_Url;
};

}  // namespace Tolvane::UI
