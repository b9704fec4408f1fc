-- The back office as Gerenciador sees it: the three product tables it reads and
-- the order-ticket function it calls, plus what the tests need to watch them.

CREATE TABLE Lojas (
    "id_Loja" integer PRIMARY KEY,
    cnpj      varchar(14) NOT NULL,
    nome      varchar(60)
);

CREATE TABLE Produtos (
    id_prod   bigint PRIMARY KEY,
    descricao varchar(120),
    venda     numeric(15, 4),
    custimpo  numeric(15, 4),
    custunit  numeric(15, 4)
);

CREATE TABLE ProdExt (
    id_prodext varchar(20) PRIMARY KEY,
    id_produto bigint,
    id_loja    integer,
    ativo      integer,
    minimo     numeric(15, 4),
    qtest      numeric(15, 4),
    media_dia  numeric(15, 4),
    ult_venda  date,
    ult_compra date,
    abc        varchar(1)
);

-- Every call of the order-ticket function, in call order.
CREATE TABLE comprod_calls (
    id    bigserial PRIMARY KEY,
    cdata text,
    ctripa text
);

-- A call whose text holds one of these markers is refused with an error, so a
-- test can make one batch of an upload fail.
CREATE TABLE comprod_refusals (
    marker text PRIMARY KEY
);

CREATE FUNCTION ins_comprod_001(text, text) RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM comprod_refusals r WHERE strpos($2, r.marker) > 0) THEN
        RAISE EXCEPTION 'ins_comprod_001: batch refused';
    END IF;
    INSERT INTO comprod_calls (cdata, ctripa) VALUES ($1, $2);
    RETURN 1;
END
$$;
