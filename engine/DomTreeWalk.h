// CDomTreeWalk: the one walk over a document tree that the engine's passes
// share (style sheets, frames, form controls, tab order, default button,
// radio groups, page size, dropping a document). It visits an element and
// every node below it in document order, without recursion (a page's depth
// costs no stack), and optionally enters the documents of <frame> elements.
#pragma once

#include "engine/DomDocument.h"
#include "engine/DomElement.h"

#include <vector>

// What a visit answers: go on below the node, go on but not below it, or end
// the walk.
enum DomWalkStep { DOM_WALK_ON, DOM_WALK_SKIP_CHILDREN, DOM_WALK_STOP };

class CDomTreeWalk {
public:
    // Calls visit (node) on root and every node below it in document order,
    // as visit answers. With bFrames, a frame's document follows the
    // frame's own children. A null root visits nothing.
    template <class Visit> static void Walk(const HELEMENT& root, bool bFrames, Visit visit) {
        std::vector<HELEMENT> stack;
        if (root)
            stack.push_back(root);
        while (!stack.empty()) {
            HELEMENT he = stack.back();
            stack.pop_back();
            DomWalkStep step = visit(he);
            if (step == DOM_WALK_STOP)
                return;
            if (step == DOM_WALK_SKIP_CHILDREN)
                continue;
            if (bFrames && he->m_pFrameDoc && he->m_pFrameDoc->GetRoot())
                stack.push_back(he->m_pFrameDoc->GetRoot());
            for (auto it = he->GetChildren().rbegin(); it != he->GetChildren().rend(); ++it)
                stack.push_back(*it);
        }
    }
};
