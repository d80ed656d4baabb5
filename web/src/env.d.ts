/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Base address of the maker's notice server; empty leaves the home notice out. */
  readonly VITE_KESTRUNE_NOTICE_BASE?: string;
  /** Address of the sample CSV sheet offered beside the import form; empty offers none. */
  readonly VITE_KESTRUNE_SAMPLE_CSV_URL?: string;
}
