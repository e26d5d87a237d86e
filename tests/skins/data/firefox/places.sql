-- Firefox ESR 153's bookmarks and places tables, dumped from a profile it made (with a
-- bookmarks-toolbar folder and entry added through its policies), rows as it wrote them.
PRAGMA user_version=86;
BEGIN TRANSACTION;
CREATE TABLE moz_places (   id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, typed INTEGER DEFAULT 0 NOT NULL, frecency INTEGER DEFAULT -1 NOT NULL, last_visit_date INTEGER , guid TEXT, foreign_count INTEGER DEFAULT 0 NOT NULL, url_hash INTEGER DEFAULT 0 NOT NULL , description TEXT, preview_image_url TEXT, site_name TEXT, origin_id INTEGER REFERENCES moz_origins(id), recalc_frecency INTEGER NOT NULL DEFAULT 0, alt_frecency INTEGER, recalc_alt_frecency INTEGER NOT NULL DEFAULT 0);
INSERT INTO moz_places VALUES(1,'https://alpha.example/notes',NULL,'elpmaxe.ahpla.',0,0,0,1,NULL,'yIiwAF-FPfLM',0,47357433915728,NULL,NULL,NULL,1,1,NULL,1);
INSERT INTO moz_places VALUES(2,'https://support.mozilla.org/products/firefox',NULL,'gro.allizom.troppus.',0,0,0,1,NULL,'nP_tYrJonUTU',1,47358327123126,NULL,NULL,NULL,2,1,NULL,1);
INSERT INTO moz_places VALUES(3,'https://support.mozilla.org/kb/customize-firefox-controls-buttons-and-toolbars?utm_source=firefox-browser&utm_medium=default-bookmarks&utm_campaign=customize',NULL,'gro.allizom.troppus.',0,0,0,1,NULL,'iCC0UG5crTbu',1,47359956450016,NULL,NULL,NULL,2,1,NULL,1);
INSERT INTO moz_places VALUES(4,'https://www.mozilla.org/contribute/',NULL,'gro.allizom.www.',0,0,0,1,NULL,'U84AnltlkQt0',1,47357364218428,NULL,NULL,NULL,3,1,NULL,1);
INSERT INTO moz_places VALUES(5,'https://www.mozilla.org/about/',NULL,'gro.allizom.www.',0,0,0,1,NULL,'3dmAyaFOrJUu',1,47357608426557,NULL,NULL,NULL,3,1,NULL,1);
INSERT INTO moz_places VALUES(6,'https://beta.example/plans',NULL,'elpmaxe.ateb.',0,0,0,1,NULL,'Z6ejotEvd0bS',1,47359330357943,NULL,NULL,NULL,4,1,NULL,1);
CREATE TABLE moz_bookmarks (  id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL, parent INTEGER, position INTEGER, title LONGVARCHAR, keyword_id INTEGER, folder_type TEXT, dateAdded INTEGER, lastModified INTEGER, guid TEXT, syncStatus INTEGER NOT NULL DEFAULT 0, syncChangeCounter INTEGER NOT NULL DEFAULT 1);
INSERT INTO moz_bookmarks VALUES(1,2,NULL,0,0,'',NULL,NULL,1797328356605000,1797328357908000,'root________',1,1);
INSERT INTO moz_bookmarks VALUES(2,2,NULL,1,0,'menu',NULL,NULL,1797328356605000,1797328357859000,'menu________',1,3);
INSERT INTO moz_bookmarks VALUES(3,2,NULL,1,1,'toolbar',NULL,NULL,1797328356605000,1797328357908000,'toolbar_____',1,4);
INSERT INTO moz_bookmarks VALUES(4,2,NULL,1,2,'tags',NULL,NULL,1797328356605000,1797328356605000,'tags________',1,1);
INSERT INTO moz_bookmarks VALUES(5,2,NULL,1,3,'unfiled',NULL,NULL,1797328356605000,1797328357831000,'unfiled_____',1,2);
INSERT INTO moz_bookmarks VALUES(6,2,NULL,1,4,'mobile',NULL,NULL,1797328356627000,1797328357831000,'mobile______',1,2);
INSERT INTO moz_bookmarks VALUES(7,2,NULL,3,0,'Work',NULL,NULL,1797328357786000,1797328357908000,'PolF-XVIQ6uF',1,2);
INSERT INTO moz_bookmarks VALUES(8,2,NULL,2,0,'Mozilla Firefox',NULL,NULL,1797328357859000,1797328357859000,'zUPKkTtNQVVr',0,1);
INSERT INTO moz_bookmarks VALUES(9,1,2,8,0,'Get Help',NULL,NULL,1797328357859000,1797328357859000,'S0w1We2o2IGC',0,1);
INSERT INTO moz_bookmarks VALUES(10,1,3,8,1,'Customize Firefox',NULL,NULL,1797328357859000,1797328357859000,'uh2ZLVU762EZ',0,1);
INSERT INTO moz_bookmarks VALUES(11,1,4,8,2,'Get Involved',NULL,NULL,1797328357859000,1797328357859000,'ckIJRwmAnWaz',0,1);
INSERT INTO moz_bookmarks VALUES(12,1,5,8,3,'About Us',NULL,NULL,1797328357859000,1797328357859000,'PIYwS32JECZR',0,1);
INSERT INTO moz_bookmarks VALUES(13,1,6,7,0,'Beta plans',NULL,NULL,1797328357908000,1797328357908000,'PolB-NuSvwsS',1,1);
COMMIT;
