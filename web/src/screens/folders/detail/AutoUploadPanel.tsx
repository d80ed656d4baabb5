import { useEffect, useMemo, useState } from "react";
import { Link } from "react-router";
import { invokeNamed } from "../../../platform";
import { toast } from "../../../state/toastStore";
import { MerchTemplatePicker } from "../../../widgets/MerchTemplatePicker";
import { Modal } from "../../../widgets/Modal";
import { ProfilePicker } from "../../../widgets/ProfilePicker";
import { Select } from "../../../widgets/Select";
import { Icon } from "../../../widgets/icons";
import type { AntidetectProfile } from "./model";
import { detailTexts as T, UPLOAD_MARKETS } from "./texts";
import {
  runBatchWithRetries,
  startProfile,
  type RunServices,
  type UploadMarket,
} from "./uploadRun";
import { Button } from "../../../widgets/Button";

export const DEFAULT_CLONE_URL = "https://seller-us.tiktok.com/product/create";
const DEFAULT_PER_RUN = 5;

export interface AutoUploadPanelProps {
  importProcessId: number;
  productCount: number;
  numberOfUploadProduct: number;
  uploadMerchSettingId: number | null;
  merchProfile: AntidetectProfile | null;
  teepublicProfile: AntidetectProfile | null;
  onProfileStarted: (market: UploadMarket) => void;
  /** Called when a run's batch command has answered for the last time, however the run ended. */
  onRunEnded: (market: UploadMarket) => void;
}

const services: RunServices = {
  invoke: (cmd, args) => invokeNamed(cmd, args),
  toast: (title, description, cause) =>
    void toast({ title, description, ...(cause ? { cause } : {}) }),
  log: (...parts) => console.log(...parts),
  wait: (ms) => new Promise((done) => setTimeout(done, ms)),
};

/** Starts publishing runs for the folder; runs go on when the panel leaves the screen. */
export function AutoUploadPanel(props: AutoUploadPanelProps) {
  const [open, setOpen] = useState(false);
  const [market, setMarket] = useState<UploadMarket>("teepublic");
  const [profileId, setProfileId] = useState("");
  const [templateId, setTemplateId] = useState(0);
  const [cloneUrl, setCloneUrl] = useState(DEFAULT_CLONE_URL);
  const [perRun, setPerRun] = useState<string>(String(DEFAULT_PER_RUN));
  const [merchRunning, setMerchRunning] = useState(false);
  const [otherRunning, setOtherRunning] = useState(false);

  useEffect(() => {
    if (props.numberOfUploadProduct) setPerRun(String(props.numberOfUploadProduct));
  }, [props.numberOfUploadProduct]);

  const setRunning = (m: UploadMarket, on: boolean) =>
    m === "merch" ? setMerchRunning(on) : setOtherRunning(on);

  const run = async (m: UploadMarket, profile: string) => {
    const started = await startProfile(services, profile);
    if (!started) {
      setRunning(m, false);
      return;
    }
    props.onProfileStarted(m);
    setRunning(m, true);
    const parsed = Number.parseInt(perRun, 10);
    await runBatchWithRetries(
      services,
      {
        importProcessId: props.importProcessId,
        market: m,
        profileId: profile,
        merchUploadSettingId:
          templateId === 0 && props.uploadMerchSettingId ? props.uploadMerchSettingId : templateId,
        cloneUrl,
        numberOfUploadProduct: Number.isNaN(parsed) ? null : parsed,
      },
      started,
    );
    setRunning(m, false);
    props.onRunEnded(m);
  };

  const announce = () =>
    toast({ title: T.runStarted, description: `${T.runCount}${props.productCount}` });

  const startFromDialog = () => {
    setOpen(false);
    announce();
    void run(market, profileId);
  };

  const quickRun = (m: UploadMarket, profile: AntidetectProfile) => {
    setMarket(m);
    setRunning(m, true);
    announce();
    void run(m, profile.antidetect_profile_id);
  };

  const options = useMemo(() => UPLOAD_MARKETS.map((o) => ({ ...o })), []);
  return (
    <div className="auto-upload" data-testid="auto-upload">
      {props.merchProfile && (
        <Button
          disabled={merchRunning}
          data-quick="merch"
          onClick={() => props.merchProfile && quickRun("merch", props.merchProfile)}
        >
          {props.merchProfile.name}
          {Icon.upload}
        </Button>
      )}
      {props.teepublicProfile && (
        <Button
          disabled={otherRunning}
          data-quick="teepublic"
          onClick={() => props.teepublicProfile && quickRun("teepublic", props.teepublicProfile)}
        >
          {props.teepublicProfile.name}
          {Icon.upload}
        </Button>
      )}
      <Button variant="primary" onClick={() => setOpen(true)}>
        {T.autoUpload}
        {Icon.upload}
      </Button>
      <Modal open={open} onOpenChange={setOpen} title={T.autoUpload.trim()}>
        <div className="field">
          <label>{T.marketLabel}</label>
          <Select
            label={T.marketLabel}
            placeholder={T.marketPlaceholder}
            value={market}
            options={options}
            onChange={(v) => setMarket(v as UploadMarket)}
          />
        </div>
        {market === "merch" && (
          <div className="field">
            <div className="label-row">
              <label>{T.merchTemplateLabel}</label>
              <Link to="/setting">{T.seeMore}</Link>
            </div>
            <MerchTemplatePicker onChange={setTemplateId} />
          </div>
        )}
        {market === "tiktokshop" && (
          <div className="field">
            <label htmlFor="clone-url">{T.cloneLabel}</label>
            <input id="clone-url" value={cloneUrl} onChange={(e) => setCloneUrl(e.target.value)} />
          </div>
        )}
        {/* A TikTok Shop run tries every product once and takes no count. */}
        {market !== "tiktokshop" && (
          <div className="field">
            <label htmlFor="per-run">{T.perRun}</label>
            <input
              id="per-run"
              type="number"
              placeholder={T.perRun}
              value={perRun}
              onChange={(e) => setPerRun(e.target.value)}
            />
          </div>
        )}
        <div className="field">
          <label>{T.profileLabel}</label>
          <ProfilePicker onChange={setProfileId} />
        </div>
        <div className="buttons">
          <Button variant="primary" disabled={profileId === ""} onClick={startFromDialog}>
            {T.uploadButton}
          </Button>
        </div>
      </Modal>
    </div>
  );
}
