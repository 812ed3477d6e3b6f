// The halvair device module's exports.
