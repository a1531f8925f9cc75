/*
 * Returns a person's telephones as a list, just as TDaoTelefone reads them.
 */
#include "core/NEGTelefone.h"

#include "core/DAOTelefone.h"

QList<TTelefone> TNegTelefone::GetTelefones(int cdPessoa) { return TDaoTelefone::GetTelefones(cdPessoa); }
