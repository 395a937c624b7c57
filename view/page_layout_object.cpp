/*
 * Reads one instance of the project's page-layout object into a LayoutObject and writes back only
 * the attributes that changed. Open fills two copies: m_stored keeps what the project held, with
 * nullopt where an attribute is absent, and the working fields keep what the setters change.
 * Commit compares the two, writes the differences under one hold, and after a full success copies
 * the working values into m_stored, so an immediate second Commit writes nothing.
 */
#include "view/page_layout_object.h"

#include "host/aut.h"

namespace pagelayout {
namespace {

// How long a write waits for another program that holds the project.
constexpr int kWaitMs = 2000;

}  // namespace

LayoutObject LayoutObject::Open(long instance) {
    LayoutObject o;
    o.m_instance = instance;
    host::Project* project = host::currentProject();
    if (!project) return o;
    // The key is the type and the instance with the other four fields 0; when the lookup fails,
    // m_handle stays 0 and every working value keeps its default.
    o.m_handle = project->find({kPageLayoutObjectType, instance, 0, 0, 0, 0});
    if (!o.m_handle) return o;
    for (int i = 0; i < kTextCount; ++i) {
        o.m_stored.texts[i] = project->getString(o.m_handle, kAttrText1 + i);
        // An absent text leaves its stored optional empty, and an empty optional never equals a
        // string, so Commit writes that attribute even when the working text is empty.
        o.m_texts[i] = o.m_stored.texts[i].value_or(std::string());
    }
    o.m_stored.page = project->getLong(o.m_handle, kAttrPage);
    o.m_page = o.m_stored.page.value_or(0);
    // The pointers let one loop fill left, top, right and bottom in the order of kAttrLeft + 0 to
    // + 3.
    long* rect[4] = {&o.m_rect.left, &o.m_rect.top, &o.m_rect.right, &o.m_rect.bottom};
    for (int i = 0; i < 4; ++i) {
        o.m_stored.rect[i] = project->getLong(o.m_handle, kAttrLeft + i);
        *rect[i] = o.m_stored.rect[i].value_or(0);
    }
    return o;
}

void LayoutObject::setText(int index, const std::string& text) {
    if (index >= 0 && index < kTextCount) m_texts[index] = text;
}

std::string LayoutObject::text(int index) const {
    return index >= 0 && index < kTextCount ? m_texts[index] : std::string();
}

bool LayoutObject::Commit() {
    host::Project* project = host::currentProject();
    // Without a project there is nothing to write, and that counts as success.
    if (!project) return true;
    const long rect[4] = {m_rect.left, m_rect.top, m_rect.right, m_rect.bottom};
    // An object without a handle always counts as changed, so that Commit tries to create its
    // instance.
    bool changed = !m_handle || m_stored.page != m_page;
    for (int i = 0; i < kTextCount; ++i) changed = changed || m_stored.texts[i] != m_texts[i];
    for (int i = 0; i < 4; ++i) changed = changed || m_stored.rect[i] != rect[i];
    if (!changed) return true;

    // A missing instance is made beside the one the project was made with; a project without
    // that one has no page layout, and the object stays here.
    std::optional<host::ObjectRow> first;
    if (!m_handle) {
        const host::ObjectHandle one = project->find({kPageLayoutObjectType, 1, 0, 0, 0, 0});
        if (one) first = project->row(one);
        // Without instance 1 the call still succeeds: m_handle stays 0 and m_stored is unchanged,
        // so the next Commit searches again.
        if (!first) return true;
    }
    // Under a hold of this program (a store in progress) the writes become part of it.
    const bool own = !project->holding();
    // A hold that cannot be taken within kWaitMs fails the commit before anything is written.
    if (own && !project->hold(kWaitMs)) return false;
    host::ObjectHandle handle = m_handle;
    // Here first holds a row, because the branch above returned when it had none.
    if (!handle) handle = project->create({kPageLayoutObjectType, m_instance, 0, 0, 0, 0}, first->name, first->env,
                                          first->station);
    bool ok = handle != 0;
    // Once ok turns false, the remaining writes are skipped.
    for (int i = 0; ok && i < kTextCount; ++i)
        if (m_stored.texts[i] != m_texts[i]) ok = project->setString(handle, kAttrText1 + i, m_texts[i]);
    if (ok && m_stored.page != m_page) ok = project->setLong(handle, kAttrPage, m_page);
    for (int i = 0; ok && i < 4; ++i)
        if (m_stored.rect[i] != rect[i]) ok = project->setLong(handle, kAttrLeft + i, rect[i]);
    // The release is told whether the writes succeeded; ok stays true only if both the writes and
    // the release succeeded. Under a hold taken elsewhere, nothing is released here.
    if (own) ok = project->release(ok) && ok;
    if (!ok) return false;
    // The handle and the stored values are adopted only after full success; after a failure
    // m_stored is unchanged, so a retry writes the same differences.
    m_handle = handle;
    for (int i = 0; i < kTextCount; ++i) m_stored.texts[i] = m_texts[i];
    m_stored.page = m_page;
    for (int i = 0; i < 4; ++i) m_stored.rect[i] = rect[i];
    return true;
}

}  // namespace pagelayout
