/*
 * Keeps codes below 1 away from the DAO and reduces its exceptions to plain Excecao.
 */
#include "core/NEGFator.h"

#include "core/DAOFator.h"
#include "platform/Excecao.h"

std::unique_ptr<TFator> TNegFator::getFator(int idFator) {
    if (idFator <= 0) return nullptr;
    try {
        return TDaoFator::getFator(idFator);
    } catch (const Excecao& e) {
        throw Excecao(e.mensagem());
    }
}
