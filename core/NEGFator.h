#pragma once
#include "core/DOMFator.h"

#include <memory>

class TNegFator {
public:
    // Null for a code of 0 or less, without going to the database; otherwise
    // the DAO's factor. A failure is raised again as a plain Excecao with the
    // same message.
    static std::unique_ptr<TFator> getFator(int idFator);
};
