SET client_encoding = 'UTF8';
SET standard_conforming_strings = on;
BEGIN;
CREATE TABLE "customers" (
    "id" BIGINT NOT NULL,
    "first_name" TEXT NOT NULL,
    "last_name" TEXT NOT NULL,
    "email" TEXT NOT NULL,
    "born" DATE NOT NULL,
    "country" TEXT NOT NULL,
    "tier" TEXT NOT NULL,
    "since" DATE NOT NULL,
    "note" TEXT,
    PRIMARY KEY ("id"),
    UNIQUE ("email")
);
CREATE TABLE "products" (
    "sku" TEXT NOT NULL,
    "name" TEXT NOT NULL,
    "category" TEXT NOT NULL,
    "price" DECIMAL(5,2) NOT NULL,
    PRIMARY KEY ("sku")
);
CREATE TABLE "orders" (
    "id" UUID NOT NULL,
    "number" TEXT NOT NULL,
    "customer_id" BIGINT NOT NULL,
    "ship_to" TEXT NOT NULL,
    "city" TEXT NOT NULL,
    "placed" TIMESTAMP(0) NOT NULL,
    "status" TEXT NOT NULL,
    PRIMARY KEY ("id"),
    UNIQUE ("number"),
    FOREIGN KEY ("customer_id") REFERENCES "customers" ("id")
);
CREATE TABLE "order_lines" (
    "id" BIGINT NOT NULL,
    "order_id" UUID NOT NULL,
    "customer" BIGINT NOT NULL,
    "product" TEXT NOT NULL,
    "unit_price" DECIMAL(5,2) NOT NULL,
    "quantity" BIGINT NOT NULL,
    PRIMARY KEY ("id"),
    FOREIGN KEY ("order_id") REFERENCES "orders" ("id"),
    FOREIGN KEY ("product") REFERENCES "products" ("sku")
);
INSERT INTO "customers" ("id", "first_name", "last_name", "email", "born", "country", "tier", "since", "note") VALUES
(1, 'Walter', 'Schäfer', 'w.schafer02@example.com', DATE '1970-12-11', 'Slovenia', 'silver', DATE '2021-11-12', NULL),
(2, 'Mary', 'McLean', 'mary_mclean01@example.org', DATE '1985-09-25', 'Slovenia', 'bronze', DATE '2025-11-25', 'new'),
(3, 'Anikó', 'Szalai', 'aniko_szalai00@example.com', DATE '1984-07-19', 'Hungary', 'silver', DATE '2025-01-07', 'churned'),
(4, 'Kristiina', 'Hakkarainen', 'k.hakkarainen03@example.org', DATE '1946-12-30', 'Australia', 'bronze', DATE '2021-09-17', NULL);
INSERT INTO "products" ("sku", "name", "category", "price") VALUES
('SKU-00001', 'ZNI-9336', 'books', 22.73);
INSERT INTO "orders" ("id", "number", "customer_id", "ship_to", "city", "placed", "status") VALUES
('c267bce7-a9df-44de-866b-06ea79350bcf', 'ORD-0000001', 2, 'Mary McLean', 'Kranj', TIMESTAMP '2026-09-10 15:41:36', 'delivered'),
('2f0acec1-2a2d-4dca-a851-abafa9315763', 'ORD-0000002', 2, 'Mary McLean', 'Kranj', TIMESTAMP '2026-03-15 00:08:18', 'delivered'),
('ca550e42-a612-49c0-9dcc-b8ffc376a316', 'ORD-0000003', 3, 'Anikó Szalai', 'Budapest', TIMESTAMP '2026-03-01 19:31:57', 'delivered'),
('1a455093-6dce-4164-bb06-405cc8ff8d7b', 'ORD-0000004', 3, 'Anikó Szalai', 'Budapest', TIMESTAMP '2026-09-12 07:10:19', 'returned'),
('7d804bec-9bc3-4d79-b931-45374f7c61e9', 'ORD-0000005', 4, 'Kristiina Hakkarainen', 'Melbourne', TIMESTAMP '2022-02-23 02:23:45', 'returned'),
('ecbea01f-9639-4b10-a23c-4c9f8c05499b', 'ORD-0000006', 2, 'Mary McLean', 'Kranj', TIMESTAMP '2026-01-23 22:50:22', 'delivered'),
('60749006-fe26-42f6-820d-c57e1692f556', 'ORD-0000007', 2, 'Mary McLean', 'Kranj', TIMESTAMP '2026-08-20 18:44:55', 'delivered'),
('b066a814-49d2-45be-bfa9-6ffed0cacbfd', 'ORD-0000008', 4, 'Kristiina Hakkarainen', 'Melbourne', TIMESTAMP '2022-10-16 22:27:34', 'cancelled'),
('59e65ccf-cb0a-42dc-bce1-f82b24de640f', 'ORD-0000009', 3, 'Anikó Szalai', 'Budapest', TIMESTAMP '2026-01-27 08:56:43', 'shipped'),
('54b953f9-f006-4751-993d-4d948a75bac9', 'ORD-0000010', 1, 'Walter Schäfer', 'Ljubljana', TIMESTAMP '2022-10-01 02:14:51', 'delivered'),
('9144474f-9661-413f-80fc-d0b19260a183', 'ORD-0000011', 2, 'Mary McLean', 'Kranj', TIMESTAMP '2026-08-25 00:18:53', 'delivered'),
('eeb83a50-5454-4130-8982-54406f9188c8', 'ORD-0000012', 4, 'Kristiina Hakkarainen', 'Melbourne', TIMESTAMP '2022-04-06 14:52:39', 'delivered');
INSERT INTO "order_lines" ("id", "order_id", "customer", "product", "unit_price", "quantity") VALUES
(1, '2f0acec1-2a2d-4dca-a851-abafa9315763', 2, 'SKU-00001', 22.73, 9),
(2, '9144474f-9661-413f-80fc-d0b19260a183', 2, 'SKU-00001', 22.73, 1),
(3, 'b066a814-49d2-45be-bfa9-6ffed0cacbfd', 4, 'SKU-00001', 22.73, 10),
(4, '54b953f9-f006-4751-993d-4d948a75bac9', 1, 'SKU-00001', 22.73, 10),
(5, '2f0acec1-2a2d-4dca-a851-abafa9315763', 2, 'SKU-00001', 22.73, 2),
(6, 'b066a814-49d2-45be-bfa9-6ffed0cacbfd', 4, 'SKU-00001', 22.73, 1),
(7, '7d804bec-9bc3-4d79-b931-45374f7c61e9', 4, 'SKU-00001', 22.73, 3),
(8, '54b953f9-f006-4751-993d-4d948a75bac9', 1, 'SKU-00001', 22.73, 10),
(9, '2f0acec1-2a2d-4dca-a851-abafa9315763', 2, 'SKU-00001', 22.73, 1),
(10, 'c267bce7-a9df-44de-866b-06ea79350bcf', 2, 'SKU-00001', 22.73, 3),
(11, '9144474f-9661-413f-80fc-d0b19260a183', 2, 'SKU-00001', 22.73, 3),
(12, '54b953f9-f006-4751-993d-4d948a75bac9', 1, 'SKU-00001', 22.73, 2),
(13, '59e65ccf-cb0a-42dc-bce1-f82b24de640f', 3, 'SKU-00001', 22.73, 1),
(14, 'ecbea01f-9639-4b10-a23c-4c9f8c05499b', 2, 'SKU-00001', 22.73, 10),
(15, '2f0acec1-2a2d-4dca-a851-abafa9315763', 2, 'SKU-00001', 22.73, 5),
(16, 'eeb83a50-5454-4130-8982-54406f9188c8', 4, 'SKU-00001', 22.73, 2),
(17, '9144474f-9661-413f-80fc-d0b19260a183', 2, 'SKU-00001', 22.73, 7),
(18, '1a455093-6dce-4164-bb06-405cc8ff8d7b', 3, 'SKU-00001', 22.73, 8),
(19, '2f0acec1-2a2d-4dca-a851-abafa9315763', 2, 'SKU-00001', 22.73, 2),
(20, '60749006-fe26-42f6-820d-c57e1692f556', 2, 'SKU-00001', 22.73, 3),
(21, '59e65ccf-cb0a-42dc-bce1-f82b24de640f', 3, 'SKU-00001', 22.73, 9),
(22, '9144474f-9661-413f-80fc-d0b19260a183', 2, 'SKU-00001', 22.73, 1),
(23, 'ecbea01f-9639-4b10-a23c-4c9f8c05499b', 2, 'SKU-00001', 22.73, 2),
(24, '7d804bec-9bc3-4d79-b931-45374f7c61e9', 4, 'SKU-00001', 22.73, 12),
(25, '2f0acec1-2a2d-4dca-a851-abafa9315763', 2, 'SKU-00001', 22.73, 12),
(26, '54b953f9-f006-4751-993d-4d948a75bac9', 1, 'SKU-00001', 22.73, 2),
(27, 'c267bce7-a9df-44de-866b-06ea79350bcf', 2, 'SKU-00001', 22.73, 6),
(28, '54b953f9-f006-4751-993d-4d948a75bac9', 1, 'SKU-00001', 22.73, 4),
(29, 'c267bce7-a9df-44de-866b-06ea79350bcf', 2, 'SKU-00001', 22.73, 9),
(30, '60749006-fe26-42f6-820d-c57e1692f556', 2, 'SKU-00001', 22.73, 1);
COMMIT;
