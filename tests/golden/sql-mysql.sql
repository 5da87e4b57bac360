SET NAMES utf8mb4;
SET @tavrinel_sql_mode = @@SESSION.sql_mode;
SET SESSION sql_mode = 'STRICT_ALL_TABLES';
CREATE TABLE `people` (
    `category` TEXT,
    `gender` TEXT,
    `given_name` TEXT,
    `middle_initial` TEXT,
    `surname` TEXT,
    `name` TEXT,
    `email` TEXT,
    `username` TEXT,
    `birthdate` DATE,
    `age` INT,
    `phone_e164` TEXT,
    `country_code` TEXT,
    `national_id` TEXT,
    `national_id_kind` TEXT,
    `bank_account` TEXT,
    `bank_account_kind` TEXT
) DEFAULT CHARSET=utf8mb4;
START TRANSACTION;
INSERT INTO `people` (`category`, `gender`, `given_name`, `middle_initial`, `surname`, `name`, `email`, `username`, `birthdate`, `age`, `phone_e164`, `country_code`, `national_id`, `national_id_kind`, `bank_account`, `bank_account_kind`) VALUES
('Icelandic', 'female', 'Guðný', 'A', 'Björnsdóttir', 'Guðný Björnsdóttir', 'gudny_bjornsdottir@example.org', 'gudny_bjornsdottir', DATE '2006-12-02', 20, '+35898723302', 'FI', '021206A8586', 'henkilötunnus', 'FI5010067251767593', 'IBAN'),
('Slovenian', 'male', 'Franc', 'F', 'Kovač', 'Franc Kovač', 'franckovac@example.org', 'franckovac', DATE '1958-10-04', 68, '+442088246386', 'GB', 'EL 03 64 68 D', 'National Insurance number', 'GB58NAIA07011648222255', 'IBAN'),
('Australian', 'female', 'Robyn', 'J', 'Hunt', 'Robyn Hunt', 'robynhunt98@example.org', 'robynhunt98', DATE '1983-12-20', 42, '+3613289626', 'HU', '2-831220-4895', 'személyi szám', 'HU20116259445263476705911864', 'IBAN');
INSERT INTO `people` (`category`, `gender`, `given_name`, `middle_initial`, `surname`, `name`, `email`, `username`, `birthdate`, `age`, `phone_e164`, `country_code`, `national_id`, `national_id_kind`, `bank_account`, `bank_account_kind`) VALUES
('Chechen', 'female', 'Khadizhat', 'F', 'Aliyeva', 'Khadizhat Aliyeva', 'khadizhat.aliyeva@example.com', 'khadizhat.aliyeva', DATE '1995-07-19', 31, '+3726036724', 'EE', '49507194390', 'isikukood', 'EE142200225152629745', 'IBAN'),
('French', 'male', 'Fabien', 'L', 'Chauvin', 'Fabien Chauvin', 'fabienchauvin75@example.net', 'fabienchauvin75', DATE '1968-06-29', 58, '+59847338860', 'UY', '1.998.498-6', 'cédula de identidad', '153 3733870774', 'BCU');
COMMIT;
SET SESSION sql_mode = @tavrinel_sql_mode;
