#include "platform/db/Esquema.h"

namespace db {

// The customer register: the rest of a person's record (notes, home page,
// who changed it last), the customer's credit, due-day, sales and contract
// settings, the telephones' own codes and extensions, the regions and the
// municipalities of each state, the history of a customer's fiscal
// identification for the monthly EFD and the technical calls of a contract.
extern const Migracao V032_CADASTRO_CLIENTES = {32, "Cadastro de clientes", R"SQL(
ALTER TABLE Pessoa ADD COLUMN dsTipoRecebimento VARCHAR(20);
ALTER TABLE Pessoa ADD COLUMN dsMemo VARCHAR(5000);
ALTER TABLE Pessoa ADD COLUMN dsHomePage VARCHAR(60);
ALTER TABLE Pessoa ADD COLUMN dtAlteracao {DATETIME};
ALTER TABLE Pessoa ADD COLUMN dsUsuario VARCHAR(10);
ALTER TABLE Pessoa ADD COLUMN vlComissao {FLOAT};
ALTER TABLE P_Fisica ADD COLUMN dtNascimento {DATETIME};
ALTER TABLE P_Juridica ADD COLUMN dsTelefContato VARCHAR(15);
ALTER TABLE P_Juridica ADD COLUMN dsRamalContato VARCHAR(4);
-- dsExcluir "N": the customer may be neither altered nor deleted here;
-- dsPublicoPrivado the due-date rule ("I", "2", "3", "4"); 1/0 flags
ALTER TABLE Cliente ADD COLUMN dsExcluir VARCHAR(1);
ALTER TABLE Cliente ADD COLUMN cdRegiao INTEGER;
ALTER TABLE Cliente ADD COLUMN dsRestricao VARCHAR(1);
ALTER TABLE Cliente ADD COLUMN dsMotivo VARCHAR(40);
ALTER TABLE Cliente ADD COLUMN dsLocalizacao VARCHAR(40);
ALTER TABLE Cliente ADD COLUMN vlDescPrazo {FLOAT};
ALTER TABLE Cliente ADD COLUMN nrCartao VARCHAR(7);
ALTER TABLE Cliente ADD COLUMN dsIndIEDest INTEGER;
ALTER TABLE Cliente ADD COLUMN dsFaturaUnica INTEGER;
ALTER TABLE Cliente ADD COLUMN naoEmiteBoleto INTEGER;
ALTER TABLE Cliente ADD COLUMN cdMatriz INTEGER;
ALTER TABLE Cliente ADD COLUMN dsContrato VARCHAR(10);
ALTER TABLE Cliente ADD COLUMN dtInicio {DATETIME};
ALTER TABLE Cliente ADD COLUMN dtFim {DATETIME};
ALTER TABLE Cliente ADD COLUMN nrVisitas INTEGER;
ALTER TABLE Cliente ADD COLUMN tpStatus INTEGER;
ALTER TABLE Cliente ADD COLUMN dsEquipamentos VARCHAR(100);
ALTER TABLE Cliente ADD COLUMN nrRamais INTEGER;
ALTER TABLE Cliente ADD COLUMN dsOutros VARCHAR(100);
ALTER TABLE Cliente ADD COLUMN cdTecnico INTEGER;
ALTER TABLE Cliente ADD COLUMN nrObjeto INTEGER;
ALTER TABLE Endereco ADD COLUMN cdEndereco INTEGER;
ALTER TABLE Telefone ADD COLUMN cdTelefone INTEGER;
ALTER TABLE Telefone ADD COLUMN dsRamal VARCHAR(4);
CREATE INDEX ix_telefone_codigo ON Telefone (cdTelefone);
ALTER TABLE Objeto ADD COLUMN cdPessoa INTEGER;
ALTER TABLE Objeto ADD COLUMN dsModelo VARCHAR(60);
CREATE TABLE Regiao (
  cdRegiao INTEGER NOT NULL PRIMARY KEY,
  dsRegiao VARCHAR(40)
);
CREATE TABLE Municipio (
  cdMunicipio VARCHAR(10) NOT NULL PRIMARY KEY,
  dsMunicipio VARCHAR(60),
  dsUF VARCHAR(2)
);
CREATE INDEX ix_municipio_uf ON Municipio (dsUF);
-- the value a field of the EFD participant register held before a change,
-- one row per customer, business date and field number
CREATE TABLE PESSOA_ALT_SPED (
  cdPessoa INTEGER NOT NULL,
  dtAlteracao {DATETIME} NOT NULL,
  nrCampo VARCHAR(2) NOT NULL,
  dsConteudoAnterior VARCHAR(100),
  PRIMARY KEY (cdPessoa, dtAlteracao, nrCampo)
);
-- technical calls: dsStatus "A" open, dsTipo "P" preventive; cdPessoa_1 the technician
CREATE TABLE Chamado (
  cdChamado INTEGER NOT NULL PRIMARY KEY,
  dsStatus VARCHAR(1),
  dsTipo VARCHAR(1),
  dtData {DATETIME},
  dsCausa VARCHAR(100),
  cdPessoa INTEGER,
  cdPessoa_1 INTEGER,
  hrmarcada VARCHAR(10),
  dsContato VARCHAR(20)
);
)SQL"};

} // namespace db
