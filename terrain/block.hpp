// A terrain or background piece: the component at the root of every piece template, with its width
// and its weight in a weighted pick.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/reflect/fields.hpp"
#include "terrain/template_list.hpp"

namespace Tolvane::TerrainGeneration {

class TerrainGenerator;

class Block : public platform::Component {
public:
    ~Block() override = 0;

    /// The next piece of the same sequence starts this far right of this piece's position.
    virtual float Width() const { return m_Width; }
    virtual void SetWidth(float width) { m_Width = width; }
    /// Relative weight in `TerrainGenerator::ChooseFrom`.
    virtual float Probability() const { return m_Probability; }

    /// Called on a placed copy just before the generator destroys it.
    virtual void OnRemove(TerrainGenerator& /*generator*/) {}
    /// Called on the template just before the generator copies it.
    virtual void PreGenerate(TerrainGenerator& /*generator*/) {}
    /// Called on the template once its copy is placed, measured and registered.
    virtual void PostGenerate(TerrainGenerator& /*generator*/) {}

    /// The asset file the template came from ("templates/pieces/start.json"), for traces; on a
    /// placed copy, its template's file. The object's name when the piece was not read from a file.
    const std::string& TemplateFile() const { return m_TemplateFile ? *m_TemplateFile : DisplayName(); }
    void SetTemplateFile(std::string file);
    /// Notes `original`'s file on this copy: the text is shared, not copied, so placing a piece builds
    /// no string.
    void TakeTemplateFile(const Block& original) { m_TemplateFile = original.m_TemplateFile; }

    void Describe(platform::Fields& fields) override;

protected:
    float m_Width = 0;
    float m_Probability = 1;

private:
    // Not a described field: the engine does not remember which file a template was read from, so
    // the settings asset notes it on each template it names.
    std::shared_ptr<const std::string> m_TemplateFile;  // none: not read from a file
};

}  // namespace Tolvane::TerrainGeneration

namespace Tolvane::TerrainGeneration {
/// A terrain template's width must be finite and above 0, so the terrain front always moves on.
void CheckTerrainTemplate(const Block& block);
/// A weight must be finite and 0 or more, or a weighted pick would run off its list.
void CheckTemplateWeight(const Block& block, const char* kind);
}  // namespace Tolvane::TerrainGeneration

namespace platform {

/// A list of terrain templates, as the settings asset names them: a violation is a bad content file.
template <>
struct FieldTraits<std::vector<Ref<Tolvane::TerrainGeneration::Block>>>
    : Tolvane::TerrainGeneration::TemplateListTraits<Tolvane::TerrainGeneration::Block,
                                                     &Tolvane::TerrainGeneration::CheckTerrainTemplate> {};

}  // namespace platform
