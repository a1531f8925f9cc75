#include "platform/db/Esquema.h"

namespace db {

// The carriers the NF-e recipient form offers: a person of role "P" with a
// row here, and its registration with the transport agency (RNTC).
extern const Migracao V037_TRANSPORTADORAS = {37, "Transportadoras", R"SQL(
CREATE TABLE TRANSPORTADORA (
  cdPessoa INTEGER NOT NULL PRIMARY KEY,
  dsRNTC VARCHAR(20)
);
)SQL"};

} // namespace db
